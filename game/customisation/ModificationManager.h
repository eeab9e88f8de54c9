#pragma once
// The body-mod panel of the menu: lists the variants of one category as a column of entries
// and undoes unbought previews when it changes list or closes.
#include "platform/ui.h"

#include <functional>
#include <string>
#include <vector>

namespace kv {

class VehicleMod;

class ModificationManager : public Component {
public:
    Ref<GameObject> player;  ///< the truck shown in the menu
    Ref<VehicleMod> vehicleMod;
    Ref<Transform> modificationParent;  ///< holds the list entries
    TemplatePtr buttonPrefab;           ///< one list entry, carrying a ModController
    Ref<Text> titleText;
    Ref<GameObject> modificationPanel;
    Ref<GameObject> modificationButton;  ///< the group of category hotspots
    std::vector<Ref<GameObject>> spawnedButtons;
    /// A category's name for the player ("Front bumper"), set by the scene; unset, the key
    /// itself. Labels read it and a number ("Front bumper 2"), the title in capitals.
    std::function<std::string(const std::string& modKey)> partName;

    /// Hides the panel: it opens only through OpenModificationPanel.
    void Awake() override;

    void SetPlayer(GameObject* newPlayer);
    void OpenModificationPanel();
    void ShowCategoryPanel();
    void ClearSpawnedButtons();
    void ShowModList(const std::string& modKey);
    int CountVariants(const std::string& modKey);
    /// The category of the hotspot just tapped: its button's grandparent's name.
    void ShowModListAuto();
    void ClosePanel();

    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("player", &ModificationManager::player),
        InspectField("vehicleMod", &ModificationManager::vehicleMod),
        InspectField("modificationParent", &ModificationManager::modificationParent),
        InspectField("titleText", &ModificationManager::titleText),
        InspectField("modificationPanel", &ModificationManager::modificationPanel),
        InspectField("modificationButton", &ModificationManager::modificationButton));
};

/// The name a hotspot button's category is read from: its grandparent's, else its parent's,
/// else empty.
std::string CategoryOfHotspot(const GameObject* button);

}  // namespace kv
