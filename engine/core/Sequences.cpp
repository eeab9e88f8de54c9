// Timed sequences and delayed calls.
#include "engine/core/EngineInternal.h"

#include <algorithm>

namespace kv {

// The count is taken once, so sequences added during this pass are first stepped in the next.
// Finished ones are only marked, which keeps the indexes valid.
void EngineInternal::StepSequences(SequencePhase phase) {
    for (std::size_t i = 0, n = sequences.size(); i < n; ++i) {
        RunningSequence* s = sequences[i].get();
        if (s->finished) continue;
        s->running = true;
        // Starting at false means that a step cut short by an exception caught in CallComponent
        // leaves the sequence finished.
        bool more = false;
        CallComponent(s->ownerRaw, "a sequence", [&] { more = s->sequence.Step(phase); });
        s->running = false;
        if (!more) s->finished = true;
    }
}

// The size is read again on each turn, so an invoke added by a call is looked at in this same pass
// and runs if it is due.
void EngineInternal::RunInvokes() {
    for (std::size_t i = 0; i < invokes.size(); ++i) {
        if (invokes[i].cancelled || !invokes[i].owner) continue;
        if (time + kTimeEpsilon < invokes[i].due) continue;
        auto fn = invokes[i].fn;  // the call may add invokes and move the vector
        Component* owner = invokes[i].ownerRaw;
        // The entry is updated before the call, which may move the vector. The next time counts
        // from the last due time, not from now: due at 1.0 with interval 0.5 and run at 1.2, it is
        // next due at 1.5.
        if (invokes[i].interval > 0) invokes[i].due += invokes[i].interval;
        else invokes[i].cancelled = true;
        CallComponent(owner, "a delayed call", fn);
    }
}

namespace detail {
int SequenceFrame() { return Engine::Current().internal().frameCount; }
double SequenceTime() { return Engine::Current().internal().time; }
double SequenceRealtime() { return Engine::Current().internal().realtime; }

// This only records what to wait for; StepHandle polls it. The start frame is kept so that a wait
// of zero seconds still lasts until a later frame.
void WaitAwaiter::await_suspend(Sequence::Handle h) {
    auto& p = h.promise();
    p.kind = kind;
    p.frame = SequenceFrame();
    p.until = kind == Sequence::WaitKind::RealTime ? SequenceRealtime() + seconds : SequenceTime() + seconds;
    p.predicate = std::move(predicate);
    p.work = std::move(work);
}
}  // namespace detail

// Rethrowing the current exception lets the handlers sort it by type. Those swallowed here end the
// sequence.
void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const MissingReferenceError&) {
        throw;  // to the engine's boundary, which names the component that runs the sequence
    } catch (const std::exception& e) {
        Log::Error("[Sequence] stopped by an exception: {}", e.what());
    } catch (...) {
        Log::Error("[Sequence] stopped by an unknown exception");
    }
}

// Runs the body up to its first wait; true means that it is still waiting.
bool Sequence::Begin() {
    if (!handle_ || handle_.done()) return false;
    handle_.resume();
    return !handle_.done();
}

bool Sequence::Step(SequencePhase phase) {
    if (!handle_ || handle_.done()) return false;
    return StepHandle(handle_, phase);
}

// Returns true while the sequence has more to do. At most one wait of this handle is completed per
// call.
bool Sequence::StepHandle(Handle h, SequencePhase phase) {
    auto& p = h.promise();
    using K = WaitKind;
    bool ready = false;
    bool laterFrame = detail::SequenceFrame() > p.frame;
    switch (p.kind) {
        case K::None: ready = phase == SequencePhase::Frame; break;
        case K::NextFrame: ready = phase == SequencePhase::Frame && laterFrame; break;
        case K::GameTime:
            ready = phase == SequencePhase::Frame && laterFrame && detail::SequenceTime() + kTimeEpsilon >= p.until;
            break;
        case K::RealTime:
            ready = phase == SequencePhase::Frame && laterFrame &&
                    detail::SequenceRealtime() + kTimeEpsilon >= p.until;
            break;
        case K::Until: ready = phase == SequencePhase::Frame && laterFrame && (!p.predicate || p.predicate()); break;
        case K::FixedStep: ready = phase == SequencePhase::FixedStep; break;
        case K::Async: ready = phase == SequencePhase::Frame && (!p.work || p.work->isDone()); break;
        case K::Child:
            // The child is stepped in the parent's place, with the same phase, and the parent
            // resumes in the very call in which the child ends.
            if (p.child && !p.child.done() && StepHandle(p.child, phase)) return true;
            ready = true;
            break;
    }
    if (!ready) return true;
    // The old wait is cleared before resuming, because the body may set its next wait in the same
    // promise before resume returns.
    p.kind = K::None;
    p.predicate = nullptr;
    p.work.reset();
    p.child = nullptr;
    h.resume();
    return !h.done();
}

// Returning false lets the parent carry on at once; true leaves it suspended, with the child
// stepped through it.
bool Sequence::await_suspend(Handle parent) {
    // The awaited sequence starts at once; if it finishes without waiting, so does the await.
    if (!Begin()) return false;
    auto& p = parent.promise();
    p.kind = WaitKind::Child;
    p.child = handle_;
    p.frame = detail::SequenceFrame();
    return true;
}

}  // namespace kv
