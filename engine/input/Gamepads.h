#pragma once
// The game controllers behind Input, numbered from 1 in the order they connected (a number is
// reused once its controller is gone). Button changes land at the start of a frame, one per
// button per frame, as keys do; axes take their latest value.
#include "engine/core/Engine.h"
#include "platform/input.h"

#include <array>
#include <vector>

namespace kv {

class Gamepads final : public EngineService, public EngineSystem {
public:
    static constexpr std::size_t kButtons = static_cast<std::size_t>(GamepadButton::Count);
    static constexpr std::size_t kAxes = static_cast<std::size_t>(GamepadAxis::Count);
    static constexpr float kStickDeadZone = 0.15f;

    Gamepads();
    ~Gamepads() override;

    static Gamepads& Of(Engine& engine) { return engine.Service<Gamepads>(); }

    /// A controller arrived: its number (the smallest free one, from 1).
    int Connect();
    /// It is gone: its held buttons read as released on the next frame, its axes as 0.
    void Disconnect(int joystick);
    void QueueButton(int joystick, GamepadButton button, bool down);
    /// Sticks -1..1 with y up, triggers 0..1; out-of-range values are clamped.
    void SetAxis(int joystick, GamepadAxis axis, float value);
    void SetGyro(int joystick, Vector3 radiansPerSecond);

    int count() const;
    bool connected(int joystick) const { return Pad(joystick) != nullptr; }
    bool held(int joystick, GamepadButton b) const;
    bool down(int joystick, GamepadButton b) const;
    bool up(int joystick, GamepadButton b) const;
    /// Held on any connected controller.
    bool heldOnAny(GamepadButton b) const;
    float axis(int joystick, GamepadAxis a) const;
    /// The sum of an axis over every connected controller.
    float axisOnAll(GamepadAxis a) const;
    /// The gyro of the first controller that has reported one.
    Gyroscope gyro() const;

    SystemSlot slot() const override { return SystemSlot::Gamepads; }
    void BeginFrame() override;

private:
    struct State {
        int number = 0;
        std::array<bool, kButtons> held{}, down{}, up{};
        std::array<float, kAxes> axes{};
        bool hasGyro = false;
        Vector3 gyro;
        bool leaving = false;  // released on the next frame, then forgotten
    };
    struct Change {
        int joystick;
        GamepadButton button;
        bool down;
    };
    State* Pad(int joystick);
    const State* Pad(int joystick) const;
    static std::size_t Index(GamepadButton b) { return static_cast<std::size_t>(b); }

    std::vector<State> pads_;
    std::vector<Change> queue_;
};

}  // namespace kv
