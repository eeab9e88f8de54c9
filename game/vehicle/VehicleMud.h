#pragma once
// Mud thrown from the wheels: the four corner emitters play while any wheel rolls on ground
// tagged "Mud" and the speed figure (body speed in m/s x 3.2) is above the threshold.
#include "platform/rendering.h"
#include "platform/vehicle_physics.h"

namespace kv {

class VehicleMud : public Component {
public:
    Ref<ParticleSystem> MudFL, MudFR, MudRL, MudRR;
    Ref<VehicleController> vehicleController;
    Ref<Rigidbody> rb;
    float SpeedThreshold = 10.0f;  ///< speed figure above which mud sprays

    void Awake() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;

    /// Whether some wheel stands on ground tagged "Mud".
    bool OnMud() const;

    static constexpr auto inspected = InspectList(
        InspectField("MudFL", &VehicleMud::MudFL),
        InspectField("MudFR", &VehicleMud::MudFR),
        InspectField("MudRL", &VehicleMud::MudRL),
        InspectField("MudRR", &VehicleMud::MudRR),
        InspectField("SpeedThreshold", &VehicleMud::SpeedThreshold),
        InspectField("vehicleController", &VehicleMud::vehicleController),
        InspectField("rb", &VehicleMud::rb));
};

}  // namespace kv
