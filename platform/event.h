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
/// re-entered from a listener.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    // Listeners capture their owners; copying them to another event would call them twice.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// An empty callable is not added and gives the empty token.
    ListenerToken AddListener(Listener listener) {
        if (!listener) return {};
        auto entry = std::make_shared<Entry>();
        entry->id = ++lastId_;
        entry->fn = std::move(listener);
        entries_.push_back(entry);
        return {entry->id};
    }

    /// False when the token names no listener of this event (already removed, or another's).
    bool RemoveListener(ListenerToken token) {
        if (!token) return false;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i]->id == token.id) {
                entries_[i]->removed = true;
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }

    void RemoveAllListeners() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }

    int listenerCount() const { return static_cast<int>(entries_.size()); }

    void Invoke(Args... args) {
        // A snapshot, so that listeners may change the list; the shared entries keep a listener
        // alive while it runs even if it removes itself.
        std::vector<std::shared_ptr<Entry>> snapshot = entries_;
        for (auto& e : snapshot)
            if (!e->removed) e->fn(args...);
    }

private:
    struct Entry {
        uint64_t id = 0;
        Listener fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    uint64_t lastId_ = 0;
};

}  // namespace kv
