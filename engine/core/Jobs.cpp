// The engine's one worker thread for BackgroundJob: started on the first job, stopped with the
// engine (its services go after its objects, so no component is left to read a result).
#include "engine/core/Engine.h"
#include "platform/jobs.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kv {

namespace {

class JobWorker final : public EngineService {
public:
    ~JobWorker() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        for (auto& job : queue_) job->Drop();
    }

    void Add(std::shared_ptr<BackgroundJob> job) {
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
            queue_.push_back(std::move(job));
        }
        wake_.notify_all();
    }

    void WaitForAll() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            auto job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            job->Execute();
            lock.lock();
            busy_ = false;
            if (queue_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::shared_ptr<BackgroundJob>> queue_;
    std::thread thread_;
    bool stop_ = false;
    bool busy_ = false;
};

}  // namespace

void BackgroundJob::Execute() {
    if (work_) work_();
    work_ = nullptr;  // what it captured goes with it, on this thread
    done_.store(true, std::memory_order_release);
    done_.notify_all();
}

void BackgroundJob::Drop() {
    work_ = nullptr;
    done_.store(true, std::memory_order_release);
    done_.notify_all();
}

std::shared_ptr<BackgroundJob> BackgroundJob::Run(std::function<void()> work) {
    auto job = std::make_shared<BackgroundJob>(std::move(work));
    Engine::Current().Service<JobWorker>().Add(job);
    return job;
}

void BackgroundJob::WaitForAll() { Engine::Current().Service<JobWorker>().WaitForAll(); }

}  // namespace kv
