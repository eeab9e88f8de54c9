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
};

}  // namespace kv
