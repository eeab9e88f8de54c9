#pragma once
// The strobe objects of a truck, found and fitted by the authoring step: the roof strobes carry
// StroboAtas, the rear strobe StroboBelakang, the beacon StroboRotator, all on the lamp layer.
#include "platform/engine.h"

namespace kv {

class VehicleStrobo final : public Component {
public:
    Ref<GameObject> Strobo1_0;
    Ref<GameObject> Strobo2_0;
    Ref<GameObject> Strobo3_0;
    Ref<GameObject> StroboAtas1_0;
    Ref<GameObject> StroboAtas2_0;
    Ref<GameObject> StroboAtas3_0;
    Ref<GameObject> StroboBelakang_0;
    Ref<GameObject> StroboRotator;

    /// Authoring step: the objects above by name among the scene's active objects; each one
    /// without its strobe component gets it and moves to layer 14. Running it again adds nothing.
    void Generate();
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("Strobo1_0", &VehicleStrobo::Strobo1_0),
        InspectField("Strobo2_0", &VehicleStrobo::Strobo2_0),
        InspectField("Strobo3_0", &VehicleStrobo::Strobo3_0),
        InspectField("StroboAtas1_0", &VehicleStrobo::StroboAtas1_0),
        InspectField("StroboAtas2_0", &VehicleStrobo::StroboAtas2_0),
        InspectField("StroboAtas3_0", &VehicleStrobo::StroboAtas3_0),
        InspectField("StroboBelakang_0", &VehicleStrobo::StroboBelakang_0),
        InspectField("StroboRotator", &VehicleStrobo::StroboRotator));
};

}  // namespace kv
