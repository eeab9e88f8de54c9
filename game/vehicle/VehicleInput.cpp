#include "game/vehicle/VehicleInput.h"

#include "game/vehicle/GameInput.h"
#include "game/vehicle/Setir.h"
#include "platform/input.h"
#include "platform/prefs.h"

#include <cmath>

namespace kv {

float VehicleInput::MoveToward(float v, float t, float step) {
    if (std::fabs(t - v) <= step) return t;
    return v + (t > v ? step : -step);
}

void VehicleInput::Start() {
    networkView = GetComponent<NetworkView>();
    vehicleController = GetComponent<VehicleController>();
}

void VehicleInput::FixedUpdate() {
    std::string mode = Prefs().GetString("GameType");
    if (mode == "Offline") {
        GetInput();
        ApplyInput();
    } else if (mode == "Online") {
        if (networkView && networkView->isMine) GetInput();
        ApplyInput();
    }
}

float VehicleInput::SteeringTarget() {
    std::string scheme = Prefs().GetString("Controller");
    if (scheme == "Arrow") return GameInput::steerAmount;
    if (scheme == "Tilt") return Input::acceleration().x;
    return Setir::GetInput();
}

void VehicleInput::GetInput() {
    std::string scheme = Prefs().GetString("Controller");
    if (scheme == "Arrow") Steer = MoveToward(Steer, GameInput::steerAmount, 0.05f);
    else if (scheme == "Tilt") Steer = MoveToward(Steer, Input::acceleration().x, 0.1f);
    else Steer = Setir::GetInput();
    Accell = MoveToward(Accell, GameInput::accelAmount, 0.05f);
    Brake = MoveToward(Brake, GameInput::brakeAmount, 0.1f);
    Handbrake = MoveToward(Handbrake, GameInput::handbrakeAmount, 0.5f);
}

void VehicleInput::ApplyInput() {
    if (!vehicleController) return;
    vehicleController->steerInput = Steer;
    vehicleController->throttleInput = Accell;
    vehicleController->brakeInput = Brake;
    vehicleController->handbrakeInput = Handbrake;
}

void VehicleInput::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
