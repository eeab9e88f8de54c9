#pragma once
// The truck's stance: camber, ride height and track width applied to its six wheel objects
// over a baseline taken from the model. The set-up itself comes with the garage's suspension
// panel; for now it holds the wheels the authoring step finds and the truck's index.
#include "platform/multiplayer.h"

namespace kv {

class VehicleSuspension : public Component {
public:
    int VehicleID = 0;  ///< the template's truck index
    Ref<NetworkView> networkView;
    Ref<GameObject> WheelFL, WheelFR, WheelRL, WheelRR, WheelRL2, WheelRR2;
    Ref<GameObject> LampFront, LampRear;  ///< follow the body height
    float CamberFront = 0.0f, CamberRear = 0.0f;  ///< degrees
    float TravelFront = 0.0f, TravelRear = 0.0f;  ///< metres down
    float OffsetFront = 0.0f, OffsetRear = 0.0f;  ///< metres outward
    // Baseline local height and sideways position of each wheel, as the model has them.
    float WheelFL_Y = 0.0f, WheelFR_Y = 0.0f, WheelRL_Y = 0.0f, WheelRR_Y = 0.0f, WheelRL2_Y = 0.0f, WheelRR2_Y = 0.0f;
    float WheelFL_X = 0.0f, WheelFR_X = 0.0f, WheelRL_X = 0.0f, WheelRR_X = 0.0f, WheelRL2_X = 0.0f, WheelRR2_X = 0.0f;

    /// Authoring step: the truck index from the template's name (kept when the name carries
    /// none) and the six "Wheel…_Colliders" objects (a missing one leaves its reference empty).
    void Generate();
    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
