#pragma once
// Work that runs off the main thread while the frames go on: the livery codec's encoding and
// decoding. A job runs its function on the engine's worker thread; the main thread looks at
// `isDone()` at a frame boundary (in an Update) and only then reads what the job left behind.
// No frame ever waits for a job.
//
// The function runs on another thread: it must touch no game object, texture, material,
// preference or log. It works on copies it was given and leaves its result in memory it owns
// (a shared_ptr captured by the function and kept by the caller):
//
//     auto result = std::make_shared<Result>();
//     job_ = BackgroundJob::Run([pixels = std::move(pixels), result] { result->jpeg = Encode(pixels); });
//     ...
//     void Update() override { if (job_ && job_->isDone()) { Use(result_->jpeg); job_.reset(); } }
//
// Jobs run one at a time, in the order they were given. When the engine goes, a job that has
// not started is dropped (it reads as done, with nothing done) and a running one is finished.
#include <atomic>
#include <functional>
#include <memory>

namespace kv {

class BackgroundJob {
public:
    explicit BackgroundJob(std::function<void()> work) : work_(std::move(work)) {}

    /// Queues `work` on the engine's worker thread.
    static std::shared_ptr<BackgroundJob> Run(std::function<void()> work);
    /// Blocks until every job given so far has run: for tests and benchmarks, never in a frame.
    static void WaitForAll();

    /// Set once the function has returned (or the job was dropped); then its result may be read.
    bool isDone() const { return done_.load(std::memory_order_acquire); }
    /// Blocks until done: for tests and benchmarks, never in a frame.
    void Wait() const { done_.wait(false, std::memory_order_acquire); }

    /// Runs the function and marks the job done: called by the worker.
    void Execute();
    /// Marks the job done without running it: called when the worker goes.
    void Drop();

private:
    std::function<void()> work_;
    std::atomic<bool> done_{false};
};

}  // namespace kv
