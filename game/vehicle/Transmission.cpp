#include "game/vehicle/Transmission.h"

#include "game/common/Visibility.h"
#include "game/vehicle/GameInput.h"

namespace kv {

void Transmission::Start() {
    player = GameObject::FindWithTag("Player");
    if (player) vehicleController = player->GetComponent<VehicleController>();
    // The handbrake's target outlives the scene (a new drive keeps it): the switch shows it as
    // it is, so that the icon and the hint agree with what holds the truck.
    ShowHandbrake(GameInput::handbrakeAmount > 0.0f);
}

void Transmission::ShowHandbrake(bool engaged) {
    isHandbrake = engaged;
    Show(HandBrakeOn, !engaged);
    Show(HandBrakeOff, engaged);
    if (!engaged) Show(warningBrake, false);
}

void Transmission::buttonR() {
    Tint(ButtonR, kSelected);
    Tint(ButtonD, kNotSelected);
    // The pedals trade places, so after either selector press one of them is visible. Start sets
    // neither, leaving the first look to the scene.
    Show(Accelerator, false);
    Show(Reverse, true);
    onClick.Invoke();
}

void Transmission::buttonD() {
    Tint(ButtonD, kSelected);
    Tint(ButtonR, kNotSelected);
    Show(Accelerator, true);
    Show(Reverse, false);
    onClick.Invoke();
}

void Transmission::tombolHandbrakeOn() {
    ShowHandbrake(true);
    onClick.Invoke();
}

void Transmission::tombolHandbrakeOff() {
    ShowHandbrake(false);
    onClick.Invoke();
}

void Transmission::tombolWarningHandbrake() {
    if (isHandbrake) {
        Show(warningBrake, true);
        onClick.Invoke();
    } else {
        // Hides without a click, unlike the branch above.
        Show(warningBrake, false);
    }
}

void Transmission::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Bind("buttonR", this, &Transmission::buttonR);
    in.Bind("buttonD", this, &Transmission::buttonD);
    in.Bind("tombolHandbrakeOn", this, &Transmission::tombolHandbrakeOn);
    in.Bind("tombolHandbrakeOff", this, &Transmission::tombolHandbrakeOff);
    in.Bind("tombolWarningHandbrake", this, &Transmission::tombolWarningHandbrake);
}

}  // namespace kv
