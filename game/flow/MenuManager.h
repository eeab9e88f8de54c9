#pragma once
// The main menu: its panels, the display truck with browsing, selecting and unlocking by a
// rewarded ad, the controller scheme, the play buttons and the H key that wipes the store.
#include "platform/engine.h"
#include "platform/ui.h"

#include <vector>

namespace kv {

class CameraMenu;
class CharacterMenu;
// The garage panels.
class SuspensionManager;
class RimsManager;
class LiveryManager;
class LiveryReadyManager;
class ModificationManager;

class MenuManager : public Component {
public:
    Ref<CameraMenu> cameraMenu;
    Ref<SuspensionManager> suspensionManager;
    Ref<RimsManager> rimsManager;
    Ref<CharacterMenu> characterMenu;
    Ref<LiveryManager> liveryManager;
    Ref<LiveryReadyManager> liveryReadyManager;
    Ref<ModificationManager> modificationManager;
    Ref<GameObject> homePanel, characterPanel, garagePanel, scenePanel, settingPanel, soundPanel, controlPanel;
    Ref<GameObject> ModButton;          ///< opens the body-mod panel
    Ref<GameObject> Player;             ///< the display truck now shown
    Ref<GameObject> PrefButton, NextButton;
    Ref<GameObject> SelectButton, BuyButton;
    Ref<Text> CarNumber;                ///< shows the truck index
    Ref<Transform> SpawnPoint;          ///< where the display truck stands
    int VehicleID = 0;                  ///< index of the truck shown
    int CharacterID = 0;                ///< index of the driver shown in the driver panel
    std::vector<TemplatePtr> vehicles;  ///< display trucks in truck-index order
    static inline const PerRun<bool> isInitialized{false};  ///< first-run step done in this run

    void Awake() override;
    void Start() override;
    void Update() override;

    /// First run of the process: truck 0 is selected and owned.
    void InitializedPlayer();

    void TombolHome();
    void TombolCharacter();
    void TombolGarage();
    void TombolBackToGarage();
    void TombolScene();
    void TombolSetting();
    void TombolSound();
    void TombolControl();

    void KontrolSteer();
    void KontrolArrow();
    void KontrolTilt();

    void NextCar();
    void PrevCar();
    void SelectCar();
    void NoSelectCar();
    void BuyCar();
    void TombolrewardedPlayer();
    void TombolPlay();
    void TombolPlayMultiplayer();
    void TombolrewardedCharacter();

    void Inspect(Inspector& inspector) override;

private:
    void ShowTruck();
    /// Takes the shown truck out of the scene at once.
    void HideShownTruck();
    /// The display truck and its index to the garage panels.
    void HandTruckToGarage();
    void SetBuyButtons();
    void SetBrowseButtons();
    void Click();

    static constexpr auto inspected = InspectList(
        InspectField("cameraMenu", &MenuManager::cameraMenu),
        InspectField("suspensionManager", &MenuManager::suspensionManager),
        InspectField("rimsManager", &MenuManager::rimsManager),
        InspectField("characterMenu", &MenuManager::characterMenu),
        InspectField("liveryManager", &MenuManager::liveryManager),
        InspectField("liveryReadyManager", &MenuManager::liveryReadyManager),
        InspectField("modificationManager", &MenuManager::modificationManager),
        InspectField("homePanel", &MenuManager::homePanel),
        InspectField("characterPanel", &MenuManager::characterPanel),
        InspectField("garagePanel", &MenuManager::garagePanel),
        InspectField("scenePanel", &MenuManager::scenePanel),
        InspectField("settingPanel", &MenuManager::settingPanel),
        InspectField("soundPanel", &MenuManager::soundPanel),
        InspectField("controlPanel", &MenuManager::controlPanel),
        InspectField("ModButton", &MenuManager::ModButton),
        InspectField("Player", &MenuManager::Player),
        InspectField("PrefButton", &MenuManager::PrefButton),
        InspectField("NextButton", &MenuManager::NextButton),
        InspectField("SelectButton", &MenuManager::SelectButton),
        InspectField("BuyButton", &MenuManager::BuyButton),
        InspectField("CarNumber", &MenuManager::CarNumber),
        InspectField("SpawnPoint", &MenuManager::SpawnPoint),
        InspectField("VehicleID", &MenuManager::VehicleID),
        InspectField("CharacterID", &MenuManager::CharacterID),
        InspectField("isInitialized", &MenuManager::isInitialized));
};

/// Shows the select button for an owned item and the unlock button for a locked one.
void SetOwnedButtons(GameObject* select, GameObject* buy, bool owned);
/// The browse buttons after a change of index: at the last hide next, else at 0 hide previous,
/// else show both; the other button keeps its state in the first two cases.
void SetBrowseButtons(GameObject* prev, GameObject* next, int index, int count);

}  // namespace kv
