#pragma once
// The device's motion on the desktop: tilt from the first controller's left stick, or from two
// keys that tilt fully left or right while held; the gyro from a controller that has one.
#include "engine/core/Engine.h"
#include "platform/input.h"

namespace kv {

class DeviceMotion final : public EngineService {
public:
    static DeviceMotion& Of(Engine& engine) { return engine.Service<DeviceMotion>(); }

    void SetTiltKeys(KeyCode left, KeyCode right);
    KeyCode tiltLeft() const { return left_; }
    KeyCode tiltRight() const { return right_; }

    /// In units of gravity, of length 1: a device held flat reads (0, 0, -1).
    Vector3 acceleration() const;
    Gyroscope gyro() const;

private:
    KeyCode left_ = KeyCode::LeftArrow;
    KeyCode right_ = KeyCode::RightArrow;
};

}  // namespace kv
