#pragma once
// Timed sequences: C++20 coroutines that a component starts and the engine resumes once per
// frame (or physics step) when what they wait for has come:
//
//     Sequence Fade::Out(float speed) {
//         alpha = 1;
//         while (alpha > 0) {
//             alpha -= Time::deltaTime() * speed;
//             co_await NextFrame();
//         }
//     }
//
// A sequence runs at once up to its first co_await when started. Every wait lasts at least until
// the next frame. Awaiting another Sequence runs it to its end as part of this one.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace kv {

/// Anything that finishes later and can be awaited: scene loads, web requests, service calls.
class AsyncWork {
public:
    virtual ~AsyncWork() = default;
    virtual bool isDone() const = 0;
};

struct SequenceHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SequenceHandle&) const = default;
};

enum class SequencePhase { Frame, FixedStep };

class Sequence {
public:
    enum class WaitKind { None, NextFrame, GameTime, RealTime, Until, FixedStep, Child, Async };

    struct promise_type {
        WaitKind kind = WaitKind::None;
        int frame = 0;       // frame on which it suspended
        double until = 0.0;  // for timed waits
        std::function<bool()> predicate;
        std::coroutine_handle<promise_type> child;  // owned by the awaiting expression
        std::shared_ptr<const AsyncWork> work;

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = o.handle_;
            o.handle_ = nullptr;
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }

    /// Runs the sequence up to its first wait. Returns false once it has finished.
    bool Begin();
    /// Resumes it if what it waits for has come in this phase. Returns false once it has finished.
    bool Step(SequencePhase phase);

    // Awaiting a sequence from another one.
    bool await_ready() const noexcept { return done(); }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = nullptr;
    }
    static bool StepHandle(Handle h, SequencePhase phase);
    Handle handle_;
};

namespace detail {
int SequenceFrame();
double SequenceTime();
double SequenceRealtime();

struct WaitAwaiter {
    Sequence::WaitKind kind;
    double seconds = 0.0;
    std::function<bool()> predicate = {};
    std::shared_ptr<const AsyncWork> work = {};

    bool await_ready() const noexcept { return kind == Sequence::WaitKind::Async && work && work->isDone(); }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Resume on the next frame.
inline detail::WaitAwaiter NextFrame() { return {Sequence::WaitKind::NextFrame}; }
/// Resume once `seconds` of game time have passed.
inline detail::WaitAwaiter Wait(float seconds) { return {Sequence::WaitKind::GameTime, seconds}; }
/// Resume once `seconds` of real time have passed (unaffected by the time scale).
inline detail::WaitAwaiter WaitRealtime(float seconds) { return {Sequence::WaitKind::RealTime, seconds}; }
/// Resume on the first frame on which `predicate` holds (checked once per frame).
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {Sequence::WaitKind::Until, 0.0, std::move(predicate)};
}
/// Resume after the next physics step.
inline detail::WaitAwaiter WaitFixedUpdate() { return {Sequence::WaitKind::FixedStep}; }
/// Resume once the work is done (immediately if it already is).
inline detail::WaitAwaiter WaitFor(std::shared_ptr<const AsyncWork> work) {
    return {Sequence::WaitKind::Async, 0.0, {}, std::move(work)};
}
template <class W>
    requires std::derived_from<W, AsyncWork>
detail::WaitAwaiter operator co_await(const std::shared_ptr<W>& work) {
    return WaitFor(std::shared_ptr<const AsyncWork>(work));
}

}  // namespace kv
