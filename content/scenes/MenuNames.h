#pragma once
// The name plates of the menu: the truck being browsed (beside its index in CarNumber) on the
// home panel, and the driver being browsed on the driver panel, both from the display-name table.
#include "platform/engine.h"
#include "platform/ui.h"

namespace kv {

class MenuManager;
class CharacterMenu;

class MenuNames : public Component {
public:
    Ref<MenuManager> menu;
    Ref<CharacterMenu> drivers;
    Ref<Text> TruckName;   ///< the name of the truck at MenuManager.VehicleID
    Ref<Text> DriverName;  ///< the name of the driver at CharacterMenu.CharacterID

    void Start() override { Refresh(); }
    void LateUpdate() override { Refresh(); }
    /// Both plates from the indices now browsed.
    void Refresh();

    void Inspect(Inspector& inspector) override;

private:
    // The templates the plates name now: a frame with nothing browsed changes nothing.
    const Template* truckNamed_ = nullptr;
    const Template* driverNamed_ = nullptr;

    static constexpr auto inspected = InspectList(
        InspectField("TruckName", &MenuNames::TruckName),
        InspectField("DriverName", &MenuNames::DriverName));
};

/// Builds the two plates on the home and driver panels and keeps them in step with browsing.
void BuildMenuNames(MenuManager* menu, CharacterMenu* drivers, GameObject* home, GameObject* driverPanel);

}  // namespace kv
