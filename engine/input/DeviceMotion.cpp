/*
 * Turns stick and key input into a gravity-like vector, unless a reported sensor reading replaces
 * it.
 */
#include "engine/input/DeviceMotion.h"

#include "engine/input/Gamepads.h"
#include "engine/input/Keyboard.h"

#include <algorithm>
#include <cmath>

namespace kv {

void DeviceMotion::SetTiltKeys(KeyCode left, KeyCode right) {
    // One bad key refuses the whole pair, so the two stay valid and distinct.
    if (left == KeyCode::None || right == KeyCode::None || left == KeyCode::Count || right == KeyCode::Count ||
        left == right) {
        Log::Warning("[Input] tilt keys '{}' and '{}' refused; kept '{}' and '{}'", KeyName(left), KeyName(right),
                     KeyName(left_), KeyName(right_));
        return;
    }
    left_ = left;
    right_ = right;
}

Vector3 DeviceMotion::acceleration() const {
    if (sensor_) return *sensor_;
    Engine& engine = Engine::Current();
    const Keyboard& keys = Keyboard::Of(engine);
    const Gamepads& pads = Gamepads::Of(engine);
    // Stick and keys add up, so the sum is clamped to full tilt.
    float x = std::clamp(pads.axis(1, GamepadAxis::LeftX) + keys.axis(left_, right_), -1.0f, 1.0f);
    float y = pads.axis(1, GamepadAxis::LeftY);
    // The rest of gravity points out of the back of the screen.
    float z = -std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
    Vector3 a{x, y, z};
    float length = a.magnitude();
    // Sideways 0.6 gives z -0.8 and length 1; a corner of (1, 1) gives z 0 and is scaled to about
    // (0.71, 0.71, 0).
    return length > 1.0f ? a / length : a;
}

Gyroscope DeviceMotion::gyro() const { return Gamepads::Of(Engine::Current()).gyro(); }

}  // namespace kv
