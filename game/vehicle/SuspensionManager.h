#pragma once
// The garage's suspension panel: six sliders (camber, ride height and track width, front and
// rear) that move the display truck's wheels and store the set-up at once. The first opening
// for a truck stores its wheels' model positions as the baseline every set-up applies to.
#include "game/vehicle/VehicleSuspension.h"
#include "platform/ui.h"

namespace kv {

class SuspensionManager : public Component {
public:
    Ref<GameObject> Player;  ///< the display truck
    int VehicleID = 0;
    float CamberFront = 0.0f, CamberRear = 0.0f;  ///< degrees
    float TravelFront = 0.0f, TravelRear = 0.0f;  ///< metres down
    float OffsetFront = 0.0f, OffsetRear = 0.0f;  ///< metres outward
    Ref<Slider> camberFrontSlider, camberRearSlider, travelFrontSlider, travelRearSlider, offsetFrontSlider,
        offsetRearSlider;
    Ref<GameObject> WheelFL, WheelFR, WheelRL, WheelRR, WheelRL2, WheelRR2;
    Ref<VehicleSuspension> vehicleSuspension;
    WheelBaseline baseline;  ///< the twelve baseline floats

    /// Opening the panel.
    void OnEnable() override;
    void Start() override;

    void SetupWheelFirst();
    void SetSliderValue();
    void changeCamberFront(float value);
    void changeCamberRear(float value);
    void changeFront(float value);
    void changeRear(float value);

    void Inspect(Inspector& inspector) override;

private:
    void Open();
    void ApplyToWheels();
    std::array<GameObject*, 6> Wheels() const;
    bool wired_ = false;

    static constexpr auto inspected = InspectList(
        InspectField("Player", &SuspensionManager::Player),
        InspectField("VehicleID", &SuspensionManager::VehicleID),
        InspectField("CamberFront", &SuspensionManager::CamberFront),
        InspectField("CamberRear", &SuspensionManager::CamberRear),
        InspectField("TravelFront", &SuspensionManager::TravelFront),
        InspectField("TravelRear", &SuspensionManager::TravelRear),
        InspectField("OffsetFront", &SuspensionManager::OffsetFront),
        InspectField("OffsetRear", &SuspensionManager::OffsetRear),
        InspectField("camberFrontSlider", &SuspensionManager::camberFrontSlider),
        InspectField("camberRearSlider", &SuspensionManager::camberRearSlider),
        InspectField("travelFrontSlider", &SuspensionManager::travelFrontSlider),
        InspectField("travelRearSlider", &SuspensionManager::travelRearSlider),
        InspectField("offsetFrontSlider", &SuspensionManager::offsetFrontSlider),
        InspectField("offsetRearSlider", &SuspensionManager::offsetRearSlider),
        InspectField("vehicleSuspension", &SuspensionManager::vehicleSuspension),
        InspectField("WheelFL", &SuspensionManager::WheelFL),
        InspectField("WheelFR", &SuspensionManager::WheelFR),
        InspectField("WheelRL", &SuspensionManager::WheelRL),
        InspectField("WheelRR", &SuspensionManager::WheelRR),
        InspectField("WheelRL2", &SuspensionManager::WheelRL2),
        InspectField("WheelRR2", &SuspensionManager::WheelRR2));
};

}  // namespace kv
