#pragma once
// The targets the on-screen controls write and the input step reads: one set per process.
#include "platform/engine.h"

namespace kv {

class GameInput : public Component {
public:
    static inline float accelAmount = 0.0f;
    static inline float steerAmount = 0.0f;  ///< arrow scheme, negative left
    static inline float brakeAmount = 0.0f;
    static inline float handbrakeAmount = 0.0f;
    static inline bool Jump = false;
    static inline bool Brake = false;
    static inline bool Wheelie = false;

    /// Back to released, as a fresh run of the app starts.
    static void Reset();

    void VehicleAccel(float amount) { accelAmount = amount; }
    void VehicleSteer(float amount) { steerAmount = amount; }
    void VehicleBrake(float amount) { brakeAmount = amount; }
    void VehicleHandbrake(float amount) { handbrakeAmount = amount; }
    void VehicleBrake() { Brake = true; }
    void VehicleBrakeOff() { Brake = false; }
    void PlayerJump() { Jump = true; }
    void PlayerJumpOff() { Jump = false; }
    void VehicleWheelie() { Wheelie = true; }
    void VehicleWheelieOff() { Wheelie = false; }

    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
