#pragma once
// The drive/reverse selector and the handbrake switch of the driving controls: what the panel
// shows. Driving itself goes through the input chain.
#include "platform/event.h"
#include "platform/ui.h"
#include "platform/vehicle_physics.h"

namespace kv {

class Transmission : public Component {
public:
    static constexpr Color kSelected{0.0f, 148.0f / 255.0f, 1.0f, 1.0f};
    static constexpr Color kNotSelected{193.0f / 255.0f, 193.0f / 255.0f, 193.0f / 255.0f, 1.0f};

    Ref<Image> ButtonR, ButtonD;
    Ref<GameObject> Accelerator, Reverse;
    Ref<GameObject> HandBrakeOn, HandBrakeOff;
    Ref<GameObject> warningBrake;
    bool isHandbrake = false;
    Ref<GameObject> player;
    Ref<VehicleController> vehicleController;
    /// The interface click sound plays on this.
    Event<> onClick;

    void buttonR();
    void buttonD();
    void tombolHandbrakeOn();
    void tombolHandbrakeOff();
    void tombolWarningHandbrake();
    /// The switch shows the handbrake engaged or released (no click).
    void ShowHandbrake(bool engaged);

    void Start() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("Accelerator", &Transmission::Accelerator),
        InspectField("Reverse", &Transmission::Reverse),
        InspectField("isHandbrake", &Transmission::isHandbrake),
        InspectField("player", &Transmission::player),
        InspectField("ButtonR", &Transmission::ButtonR),
        InspectField("ButtonD", &Transmission::ButtonD),
        InspectField("HandBrakeOn", &Transmission::HandBrakeOn),
        InspectField("HandBrakeOff", &Transmission::HandBrakeOff),
        InspectField("warningBrake", &Transmission::warningBrake),
        InspectField("vehicleController", &Transmission::vehicleController));
};

}  // namespace kv
