#pragma once
// Events that components raise and others listen to: a button's click, a toggle's change, the
// pointer hub's press and drag. Listeners are plain callables; AddListener hands back a token
// that removes exactly that listener again.
//
//     auto token = button->onClick.AddListener([this] { TombolLampu(); });
//     button->onClick.RemoveListener(token);
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kv {

/// Names one listener of one event; the default token names none.
struct ListenerToken {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const ListenerToken&) const = default;
};

/// An event with arguments Args (references pass through, so a listener of
/// Event<PointerEventData&> may mark the data used).
///
/// During Invoke the listeners run in the order they were added. A listener may add or remove
/// listeners, itself included, while it runs: one added is first called by the next Invoke, one
/// removed is not called again, not even later in the Invoke in progress. Invoke may also be
/// re-entered from a listener, and a listener may destroy the event (the Invoke then stops).
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    // Listeners capture their owners; copying them to another event would call them twice.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    /// Destroyed by one of its own listeners: the Invokes in progress stop after that listener.
    ~Event() {
        for (InvokeFrame* f = innermost_; f; f = f->outer) f->eventGone = true;
    }

    /// An empty callable is not added and gives the empty token.
    ListenerToken AddListener(Listener listener) {
        if (!listener) return {};
        auto entry = std::make_unique<Entry>();
        entry->id = ++lastId_;
        entry->fn = std::move(listener);
        const ListenerToken token{entry->id};
        entries_.push_back(std::move(entry));
        ++live_;
        return token;
    }

    /// False when the token names no listener of this event (already removed, or another's).
    bool RemoveListener(ListenerToken token) {
        if (!token) return false;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = *entries_[i];
            if (e.id != token.id) continue;
            if (e.removed) return false;
            Remove(i);
            return true;
        }
        return false;
    }

    void RemoveAllListeners() {
        if (!innermost_) {
            entries_.clear();
        } else {
            for (auto& e : entries_) e->removed = true;
            sweepPending_ = true;
        }
        live_ = 0;
    }

    int listenerCount() const { return live_; }

    void Invoke(Args... args) {
        // The list is walked in place, without a copy (events fire every frame): entries have
        // fixed addresses, one added during the call sits past `count` until the next Invoke, and
        // one removed is only flagged until the outermost Invoke ends, so a listener that removes
        // itself keeps running on a live callable.
        InvokeFrame frame{innermost_};
        innermost_ = &frame;
        FrameGuard guard{this, &frame};
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Entry* e = entries_[i].get();
            if (!e->removed) e->fn(args...);
            if (frame.eventGone) return;
        }
    }

private:
    struct Entry {
        uint64_t id = 0;
        Listener fn;
        bool removed = false;
    };
    struct InvokeFrame {
        InvokeFrame* outer = nullptr;
        bool eventGone = false;
    };
    // Leaves the frame (also when a listener throws) and, at the outermost, drops the removed.
    struct FrameGuard {
        Event* event;
        InvokeFrame* frame;
        FrameGuard(Event* e, InvokeFrame* f) : event(e), frame(f) {}
        FrameGuard(const FrameGuard&) = delete;
        FrameGuard& operator=(const FrameGuard&) = delete;
        ~FrameGuard() {
            if (frame->eventGone) return;
            event->innermost_ = frame->outer;
            if (!event->innermost_ && event->sweepPending_) event->Sweep();
        }
    };

    void Remove(std::size_t i) {
        --live_;
        if (!innermost_) {
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        entries_[i]->removed = true;
        sweepPending_ = true;
    }

    void Sweep() {
        sweepPending_ = false;
        std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->removed; });
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    InvokeFrame* innermost_ = nullptr;
    int live_ = 0;
    bool sweepPending_ = false;
    uint64_t lastId_ = 0;
};

}  // namespace kv
