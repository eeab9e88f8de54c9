#pragma once
// The truck's stance: camber, ride height and track width applied to its six wheel objects
// over a baseline taken from the model, so a set-up never adds up over changes. The garage's
// suspension panel stores the set-up; every creation of the truck applies it again.
#include "platform/multiplayer.h"

#include <array>

namespace kv {

/// The six set-up values, degrees and metres.
struct SuspensionSetup {
    float CamberFront = 0.0f, CamberRear = 0.0f;  ///< degrees
    float TravelFront = 0.0f, TravelRear = 0.0f;  ///< metres down
    float OffsetFront = 0.0f, OffsetRear = 0.0f;  ///< metres outward

    /// The stored set-up of a truck (absent values read 0).
    static SuspensionSetup Load(int vehicleId);
};

/// The baseline local position of each wheel: FL, FR, RL, RR, RL2, RR2.
struct WheelBaseline {
    std::array<float, 6> x{}, y{};
    static WheelBaseline Load(int vehicleId);
    void Store(int vehicleId) const;
};

/// Puts the six wheels at the baseline moved by the set-up (table of the garage).
void ApplySuspension(const std::array<GameObject*, 6>& wheels, const WheelBaseline& base, const SuspensionSetup& s);
/// The wheels' present local x and y.
WheelBaseline ReadBaseline(const std::array<GameObject*, 6>& wheels);

class VehicleSuspension : public Component, public RpcReceiver {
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

    void Awake() override;
    void Start() override;
    /// The stored set-up on the stored baseline, lamps included; nothing before the garage
    /// has taken a baseline for this truck.
    void SetupCarFirst();
    /// Another player's copy: only the baseline; the set-up comes from its owner.
    void SetupOtherCar();
    /// The owner's set-up, received on this copy.
    void SetSuspension(float camberFront, float camberRear, float travelFront, float travelRear, float offsetFront,
                       float offsetRear);

    std::array<GameObject*, 6> Wheels() const;
    void Inspect(Inspector& inspector) override;

private:
    WheelBaseline Baseline() const;
    void TakeBaseline(const WheelBaseline& b);
    void Apply();
    std::array<float*, 6> xs_ = {&WheelFL_X, &WheelFR_X, &WheelRL_X, &WheelRR_X, &WheelRL2_X, &WheelRR2_X};
    std::array<float*, 6> ys_ = {&WheelFL_Y, &WheelFR_Y, &WheelRL_Y, &WheelRR_Y, &WheelRL2_Y, &WheelRR2_Y};

    static constexpr auto inspected = InspectList(
        InspectField("VehicleID", &VehicleSuspension::VehicleID),
        InspectField("networkView", &VehicleSuspension::networkView),
        InspectField("WheelFL", &VehicleSuspension::WheelFL),
        InspectField("WheelFR", &VehicleSuspension::WheelFR),
        InspectField("WheelRL", &VehicleSuspension::WheelRL),
        InspectField("WheelRR", &VehicleSuspension::WheelRR),
        InspectField("WheelRL2", &VehicleSuspension::WheelRL2),
        InspectField("WheelRR2", &VehicleSuspension::WheelRR2),
        InspectField("LampFront", &VehicleSuspension::LampFront),
        InspectField("LampRear", &VehicleSuspension::LampRear),
        InspectField("CamberFront", &VehicleSuspension::CamberFront),
        InspectField("CamberRear", &VehicleSuspension::CamberRear),
        InspectField("TravelFront", &VehicleSuspension::TravelFront),
        InspectField("TravelRear", &VehicleSuspension::TravelRear),
        InspectField("OffsetFront", &VehicleSuspension::OffsetFront),
        InspectField("OffsetRear", &VehicleSuspension::OffsetRear),
        InspectField("WheelFL_Y", &VehicleSuspension::WheelFL_Y),
        InspectField("WheelFR_Y", &VehicleSuspension::WheelFR_Y),
        InspectField("WheelRL_Y", &VehicleSuspension::WheelRL_Y),
        InspectField("WheelRR_Y", &VehicleSuspension::WheelRR_Y),
        InspectField("WheelRL2_Y", &VehicleSuspension::WheelRL2_Y),
        InspectField("WheelRR2_Y", &VehicleSuspension::WheelRR2_Y),
        InspectField("WheelFL_X", &VehicleSuspension::WheelFL_X),
        InspectField("WheelFR_X", &VehicleSuspension::WheelFR_X),
        InspectField("WheelRL_X", &VehicleSuspension::WheelRL_X),
        InspectField("WheelRR_X", &VehicleSuspension::WheelRR_X),
        InspectField("WheelRL2_X", &VehicleSuspension::WheelRL2_X),
        InspectField("WheelRR2_X", &VehicleSuspension::WheelRR2_X));
};

}  // namespace kv
