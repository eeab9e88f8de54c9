#pragma once
// The device's motion on the desktop: tilt from the first controller's left stick, or from two
// keys that tilt fully left or right while held; the gyro from a controller that has one.
#include "engine/core/Engine.h"
#include "platform/input.h"

#include <optional>

namespace kv {

class DeviceMotion final : public EngineService {
public:
    static DeviceMotion& Of(Engine& engine) { return engine.Service<DeviceMotion>(); }

    void SetTiltKeys(KeyCode left, KeyCode right);
    KeyCode tiltLeft() const { return left_; }
    KeyCode tiltRight() const { return right_; }

    /// In units of gravity, of length 1: a device held flat reads (0, 0, -1).
    Vector3 acceleration() const;
    /// A reading from a real motion sensor (a phone's accelerometer, through SDL's sensor
    /// events): it wins over the stick and the keys until cleared. Sensors can read above 1 g.
    void ReportSensor(Vector3 acceleration) { sensor_ = acceleration; }
    void ClearSensor() { sensor_.reset(); }
    Gyroscope gyro() const;

private:
    std::optional<Vector3> sensor_;
    KeyCode left_ = KeyCode::LeftArrow;
    KeyCode right_ = KeyCode::RightArrow;
};

}  // namespace kv
