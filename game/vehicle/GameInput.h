/*
 * Keeps the input values in static members and gives instance methods to set them. All components
 * of this type therefore write the same set, and the last write wins. A value holds until
 * something overwrites it, so a released control has to send its own zero or Off call.
 */
#pragma once
// The targets the on-screen controls write and the input step reads: one set per run.
#include "platform/engine.h"

namespace kv {

class GameInput : public Component {
public:
    static inline const PerRun<float> accelAmount{0.0f};
    static inline const PerRun<float> steerAmount{0.0f};  ///< arrow scheme, negative left
    static inline const PerRun<float> brakeAmount{0.0f};
    static inline const PerRun<float> handbrakeAmount{0.0f};
    static inline const PerRun<bool> Jump{false};
    static inline const PerRun<bool> Brake{false};
    static inline const PerRun<bool> Wheelie{false};

    // Amounts are stored as they come, without a clamp, so the range is the caller's to keep.
    void VehicleAccel(float amount) { accelAmount = amount; }
    void VehicleSteer(float amount) { steerAmount = amount; }
    void VehicleBrake(float amount) { brakeAmount = amount; }
    void VehicleHandbrake(float amount) { handbrakeAmount = amount; }
    // Sets the flag and leaves brakeAmount alone. VehicleBrake(0.0f) does not clear it;
    // VehicleBrakeOff does.
    void VehicleBrake() { Brake = true; }
    void VehicleBrakeOff() { Brake = false; }
    void PlayerJump() { Jump = true; }
    void PlayerJumpOff() { Jump = false; }
    void VehicleWheelie() { Wheelie = true; }
    void VehicleWheelieOff() { Wheelie = false; }

    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("accelAmount", &GameInput::accelAmount),
        InspectField("steerAmount", &GameInput::steerAmount),
        InspectField("brakeAmount", &GameInput::brakeAmount),
        InspectField("handbrakeAmount", &GameInput::handbrakeAmount),
        InspectField("Jump", &GameInput::Jump),
        InspectField("Brake", &GameInput::Brake),
        InspectField("Wheelie", &GameInput::Wheelie));
};

}  // namespace kv
