#pragma once
// The keyboard state behind Input: devices and the console queue key changes, and each
// change lands at the start of a frame so that "down this frame" holds for exactly one frame.
#include "engine/core/Engine.h"
#include "platform/input.h"

#include <array>
#include <vector>

namespace kv {

class Keyboard final : public EngineService, public EngineSystem {
public:
    Keyboard();
    ~Keyboard() override;

    static Keyboard& Of(Engine& engine) { return engine.Service<Keyboard>(); }

    void QueueDown(KeyCode key) { queue_.push_back({key, true}); }
    void QueueUp(KeyCode key) { queue_.push_back({key, false}); }

    bool held(KeyCode k) const { return held_[Index(k)]; }
    bool down(KeyCode k) const { return down_[Index(k)]; }
    bool up(KeyCode k) const { return up_[Index(k)]; }
    bool anyDown() const;

    SystemSlot slot() const override { return SystemSlot::Keys; }
    void BeginFrame() override;

private:
    static std::size_t Index(KeyCode k) { return static_cast<std::size_t>(k); }
    struct Change {
        KeyCode key;
        bool down;
    };
    static constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::Count);
    std::array<bool, kKeys> held_{}, down_{}, up_{};
    std::vector<Change> queue_;
};

}  // namespace kv
