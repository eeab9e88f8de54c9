/*
 * Turns the player's controls into steering, throttle and brake values for the truck's physics.
 * FixedUpdate passes RunInputStep the ownership of this copy and two steps: GetInput moves the
 * four fields toward their targets and ApplyInput copies them into the controller. The fields
 * carry over from one step to the next, which is what makes the easing work.
 */
#include "game/vehicle/VehicleInput.h"

#include "game/common/InputStep.h"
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
    // The other copies' values are written by the truck's stream itself.
    RunInputStep(networkView && networkView->isMine,
                 {.read = [this] { GetInput(); }, .send = {}, .receive = {}, .apply = [this] { ApplyInput(); }});
}

float VehicleInput::SteeringTarget() {
    std::string scheme = Prefs().GetString("Controller");
    if (scheme == "Arrow") return GameInput::steerAmount;
    if (scheme == "Tilt") return Input::acceleration().x;
    return Setir::GetInput();
}

void VehicleInput::GetInput() {
    // The arrows and the tilt are eased toward, the wheel is taken as it stands.
    const std::string scheme = Prefs().GetString("Controller");
    const float target = SteeringTarget();
    // From centre to a target of 1 takes about 20 physics steps with the arrows and 10 with the
    // tilt.
    if (scheme == "Arrow") Steer = MoveToward(Steer, target, 0.05f);
    else if (scheme == "Tilt") Steer = MoveToward(Steer, target, 0.1f);
    else Steer = target;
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
