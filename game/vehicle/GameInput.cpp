/*
 * Registers the shared input values and their setter methods with the inspector by name.
 */
#include "game/vehicle/GameInput.h"

namespace kv {

void GameInput::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Bind("VehicleAccel", this, &GameInput::VehicleAccel);
    in.Bind("VehicleSteer", this, &GameInput::VehicleSteer);
    // VehicleBrake has two overloads, so the cast names the one taking an amount; the plain member
    // pointer would be ambiguous.
    in.Bind("VehicleBrake", this, static_cast<void (GameInput::*)(float)>(&GameInput::VehicleBrake));
    in.Bind("VehicleHandbrake", this, &GameInput::VehicleHandbrake);
    in.Bind("VehicleBrakeOff", this, &GameInput::VehicleBrakeOff);
    in.Bind("PlayerJump", this, &GameInput::PlayerJump);
    in.Bind("PlayerJumpOff", this, &GameInput::PlayerJumpOff);
    in.Bind("VehicleWheelie", this, &GameInput::VehicleWheelie);
    in.Bind("VehicleWheelieOff", this, &GameInput::VehicleWheelieOff);
}

}  // namespace kv
