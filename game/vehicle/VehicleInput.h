#pragma once
// The input step of a truck: each physics step its four smoothed values move toward the
// on-screen controls' targets and are written into the truck's vehicle physics.
#include "platform/multiplayer.h"
#include "platform/vehicle_physics.h"

namespace kv {

class VehicleInput : public Component {
public:
    float Steer = 0.0f;
    float Accell = 0.0f;
    float Brake = 0.0f;
    float Handbrake = 0.0f;
    Ref<NetworkView> networkView;
    Ref<VehicleController> vehicleController;

    /// Moves v toward t by at most `step`.
    static float MoveToward(float v, float t, float step);

    /// The steering the chosen scheme asks for now, -1..1: the arrows' target, the device's tilt
    /// or the on-screen wheel. The cab view turns with it too.
    static float SteeringTarget();

    virtual void GetInput();
    virtual void ApplyInput();

    void Start() override;
    void FixedUpdate() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("Steer", &VehicleInput::Steer),
        InspectField("Accell", &VehicleInput::Accell),
        InspectField("Brake", &VehicleInput::Brake),
        InspectField("Handbrake", &VehicleInput::Handbrake),
        InspectField("networkView", &VehicleInput::networkView),
        InspectField("vehicleController", &VehicleInput::vehicleController));
};

}  // namespace kv
