#include "game/vehicle/Transmission.h"

#include "game/common/Visibility.h"

namespace kv {

void Transmission::Start() {
    player = GameObject::FindWithTag("Player");
    if (player) vehicleController = player->GetComponent<VehicleController>();
}

void Transmission::buttonR() {
    Tint(ButtonR, kSelected);
    Tint(ButtonD, kNotSelected);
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
    isHandbrake = true;
    Show(HandBrakeOn, false);
    Show(HandBrakeOff, true);
    onClick.Invoke();
}

void Transmission::tombolHandbrakeOff() {
    isHandbrake = false;
    Show(HandBrakeOn, true);
    Show(HandBrakeOff, false);
    Show(warningBrake, false);
    onClick.Invoke();
}

void Transmission::tombolWarningHandbrake() {
    if (isHandbrake) {
        Show(warningBrake, true);
        onClick.Invoke();
    } else {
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
