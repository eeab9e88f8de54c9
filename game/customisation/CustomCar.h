#pragma once
// The customisation screen of the garage: eight tabs (ready-made livery, own livery,
// suspension, body, rims, rim colour, horn, modification). Changing tab undoes the unbought
// body-mod and ready-made livery previews.
#include "platform/engine.h"

namespace kv {

class MenuManager;
class LiveryReadyManager;
class VehicleMod;

class CustomCar : public Component {
public:
    Ref<MenuManager> menuManager;
    Ref<LiveryReadyManager> liveryReadyManager;
    Ref<VehicleMod> vehicleMod;
    Ref<GameObject> ButtonRims, ButtonRimsColor;  ///< not used
    int VehicleID = 0;
    Ref<GameObject> LiveryReady, Livery, Suspension, Body, Rims, RimsColor, Horn, Modification;  ///< the tab panels
    Ref<GameObject> modificationButton;  ///< the body-mod category hotspots

    void OnEnable() override;

    void TombolLiveryReady();
    void TombolLivery();
    void TombolSuspension();
    void TombolBody();
    void TombolRims();
    void TombolRimsColor();
    void TombolHorn();
    void TombolModification();
    void ResetUnpurchasedModPreviews();

    void Inspect(Inspector& inspector) override;

private:
    void ShowTab(const Ref<GameObject>& tab);

    static constexpr auto inspected = InspectList(
        InspectField("menuManager", &CustomCar::menuManager),
        InspectField("liveryReadyManager", &CustomCar::liveryReadyManager),
        InspectField("vehicleMod", &CustomCar::vehicleMod),
        InspectField("VehicleID", &CustomCar::VehicleID),
        InspectField("LiveryReady", &CustomCar::LiveryReady),
        InspectField("Livery", &CustomCar::Livery),
        InspectField("Suspension", &CustomCar::Suspension),
        InspectField("Body", &CustomCar::Body),
        InspectField("Rims", &CustomCar::Rims),
        InspectField("RimsColor", &CustomCar::RimsColor),
        InspectField("Horn", &CustomCar::Horn),
        InspectField("Modification", &CustomCar::Modification),
        InspectField("modificationButton", &CustomCar::modificationButton),
        InspectField("ButtonRims", &CustomCar::ButtonRims),
        InspectField("ButtonRimsColor", &CustomCar::ButtonRimsColor));
};

}  // namespace kv
