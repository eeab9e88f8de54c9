#pragma once
// Values that last one run of the game: first-run flags, the shared input targets, the
// single-instance holders, the services' settings. Each lives in the engine: made from its
// default the first time that engine uses it, destroyed with the engine. A new engine (a
// relaunch, the next test) therefore starts from defaults with nothing to reset by hand.
//
// A class keeps the name the game knows a value by, as a static member:
//     static inline const PerRun<bool> isInitialized{false};
//     MenuManager::isInitialized = true;      // this engine's value
//     if (!MenuManager::isInitialized) ...
// Using one while no engine exists is a programmer mistake and stops the process.
#include <concepts>
#include <memory>
#include <utility>

namespace kv {

namespace detail {
struct RunSlot {
    virtual ~RunSlot() = default;
};
template <class T>
struct RunValue final : RunSlot {
    explicit RunValue(const T& initial) : value(initial) {}
    T value;
};
/// The current engine's slot for `key`, filled by `make` on first use.
RunSlot& RunSlotOf(const void* key, std::unique_ptr<RunSlot> (*make)(const void* key));
}  // namespace detail

template <class T>
class PerRun {
public:
    PerRun() = default;
    explicit PerRun(T initial) : initial_(std::move(initial)) {}
    PerRun(const PerRun&) = delete;
    PerRun& operator=(const PerRun&) = delete;

    /// This run's value.
    T& value() const { return static_cast<detail::RunValue<T>&>(detail::RunSlotOf(this, &Make)).value; }
    /// What every run starts from.
    const T& initial() const { return initial_; }

    operator T&() const { return value(); }
    T& operator*() const { return value(); }
    template <class U>
        requires requires(T& t, U&& u) { t = std::forward<U>(u); }
    const PerRun& operator=(U&& v) const {
        value() = std::forward<U>(v);
        return *this;
    }
    template <class U>
    const PerRun& operator+=(const U& v) const {
        value() += v;
        return *this;
    }
    template <class U>
    const PerRun& operator-=(const U& v) const {
        value() -= v;
        return *this;
    }
    T& operator++() const { return ++value(); }
    T operator++(int) const { return value()++; }

    // Handles (Ref<T>) read through, as the member did before it became per run.
    auto get() const
        requires requires(T& t) { t.get(); }
    {
        return value().get();
    }
    T& operator->() const
        requires requires(T& t) { t.operator->(); }
    {
        return value();
    }
    explicit operator bool() const
        requires(!std::same_as<T, bool> && std::constructible_from<bool, T&>)
    {
        return static_cast<bool>(value());
    }
    template <class U>
    bool operator==(const U& other) const
        requires requires(T& t, const U& u) { t == u; }
    {
        return value() == other;
    }

private:
    static std::unique_ptr<detail::RunSlot> Make(const void* key) {
        return std::make_unique<detail::RunValue<T>>(static_cast<const PerRun*>(key)->initial_);
    }

    T initial_{};
};

}  // namespace kv
