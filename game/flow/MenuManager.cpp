/*
 * Runs the menu scene: its panels, the truck on display, the garage hand-over and the start of
 * play. VehicleID is the truck being browsed and Player the object built from it; the two change
 * together in NextCar and PrevCar, and SelectCar stores the index and gives the truck to the
 * customisation managers. CharacterID is kept up to date by the driver panel, so the rewarded
 * driver unlock knows which driver is meant. Panels are switched one by one in each button
 * handler, with no common record of the open one. The two free button helpers also serve the
 * driver panel.
 */
#include "game/flow/MenuManager.h"

#include "game/ads/RewardedAdManager.h"
#include "game/flow/CameraMenu.h"
#include "game/flow/CharacterMenu.h"
#include "game/common/GameMode.h"
#include "game/common/PrefKeys.h"
#include "game/customisation/LiveryManager.h"
#include "game/customisation/LiveryReadyManager.h"
#include "game/customisation/ModificationManager.h"
#include "game/customisation/RimsManager.h"
#include "game/customisation/VehicleMod.h"
#include "game/vehicle/SuspensionManager.h"
#include "game/settings/SoundManager.h"
#include "game/flow/SceneLoading.h"
#include "platform/analytics.h"
#include "platform/input.h"
#include "platform/prefs.h"

namespace kv {

namespace {
void SetActive(const Ref<GameObject>& go, bool value) {
    if (go) go->SetActive(value);
}
}  // namespace

// Exactly one of the two buttons is left active, provided both exist.
void SetOwnedButtons(GameObject* select, GameObject* buy, bool owned) {
    if (select) select->SetActive(owned);
    if (buy) buy->SetActive(!owned);
}

void SetBrowseButtons(GameObject* prev, GameObject* next, int index, int count) {
    if (index >= count - 1) {
        if (next) next->SetActive(false);
    } else if (index == 0) {
        if (prev) prev->SetActive(false);
    } else {
        if (prev) prev->SetActive(true);
        if (next) next->SetActive(true);
    }
}

void MenuManager::Awake() {
    // Done in Awake so that the keys are written before Start reads the stored VehicleID.
    if (isInitialized) return;
    InitializedPlayer();
    isInitialized = true;
}

void MenuManager::InitializedPlayer() {
    Prefs().SetInt(PrefKeys::VehicleID, 0);
    Prefs().SetInt(PrefKeys::Indexed(PrefKeys::Vehicle, 0), PrefKeys::kUnlocked);
}

void MenuManager::Start() {
    VehicleID = Prefs().GetInt(PrefKeys::VehicleID);
    // ShowTruck indexes the list without a range check of its own, so the index is corrected here
    // first. With 5 trucks, a stored 5 or -1 becomes 0.
    if (VehicleID < 0 || VehicleID >= static_cast<int>(vehicles.size())) {
        Log::Warning("[MenuManager] Stored VehicleID {} is outside the {} display trucks; truck 0 is shown",
                     VehicleID, vehicles.size());
        VehicleID = 0;
    }
    // The truck has to exist before it is passed to the modification manager below.
    ShowTruck();
    if (!modificationManager) modificationManager = FindObjectOfType<ModificationManager>(true);
    if (modificationManager) modificationManager->SetPlayer(Player);
    if (CarNumber) CarNumber->SetText(std::to_string(VehicleID));
    SetBuyButtons();
    SetBrowseButtons();
}

void MenuManager::Update() {
    if (!Input::GetKeyDown(KeyCode::H)) return;
    Prefs().DeleteAll();
    Log::Info("[MenuManager] H pressed: every stored key was deleted");
}

// Destroy takes effect at the end of the frame; until then the old truck's bodies would share
// the spot with the new one and shove it. Deactivating takes them out of the world at once.
void MenuManager::HideShownTruck() {
    // Called before ShowTruck in both browse steps, while Player still refers to the old truck.
    if (!Player) return;
    Player->SetActive(false);
    Destroy(Player.get());
}

void MenuManager::ShowTruck() {
    // Needs VehicleID within the list. The empty test comes first, so an empty list is never
    // indexed; with no template Player is left unchanged.
    if (vehicles.empty() || !vehicles[static_cast<std::size_t>(VehicleID)]) return;
    Vector3 pos = SpawnPoint ? SpawnPoint->position() : Vector3::zero;
    Quaternion rot = SpawnPoint ? SpawnPoint->rotation() : Quaternion::identity;
    Player = Instantiate(*vehicles[static_cast<std::size_t>(VehicleID)], pos, rot);
}

void MenuManager::SetBuyButtons() {
    SetOwnedButtons(SelectButton, BuyButton,
                    PrefKeys::IsUnlocked(Prefs().GetInt(PrefKeys::Indexed(PrefKeys::Vehicle, VehicleID))));
}

void MenuManager::SetBrowseButtons() {
    // The qualifier is required: inside the class the member of the same name hides the free
    // function.
    kv::SetBrowseButtons(PrefButton, NextButton, VehicleID, static_cast<int>(vehicles.size()));
}

void MenuManager::Click() { SoundManager::playClick(); }

// Also the way out of the driver panel, both after a plain selection and after a rewarded unlock.
void MenuManager::TombolHome() {
    SetActive(homePanel, true);
    SetActive(characterPanel, false);
    SetActive(garagePanel, false);
    Click();
    if (cameraMenu) cameraMenu->TombolCameraCar();
    SetActive(ModButton, false);
}

void MenuManager::TombolCharacter() {
    SetActive(homePanel, false);
    SetActive(characterPanel, true);
    // Drops any driver browsed earlier but not selected, so the panel opens on the stored choice.
    if (characterMenu) characterMenu->NoSelectCharacter();
    Click();
    Analytics::LogEvent("select_character");
}

void MenuManager::TombolGarage() {
    SetActive(homePanel, false);
    SetActive(garagePanel, true);
    Click();
}

void MenuManager::TombolBackToGarage() {
    SetActive(garagePanel, true);
    SetActive(scenePanel, false);
    Click();
}

void MenuManager::TombolScene() {
    SetActive(garagePanel, false);
    SetActive(scenePanel, true);
    Click();
    SetActive(ModButton, false);
}

void MenuManager::TombolSetting() {
    // The panel behind stays open, unlike the home, garage and scene steps, which swap one panel
    // for another.
    SetActive(settingPanel, true);
    Click();
}

void MenuManager::TombolSound() {
    SetActive(soundPanel, true);
    Click();
}

void MenuManager::TombolControl() {
    SetActive(controlPanel, true);
    Click();
}

void MenuManager::KontrolSteer() {
    // ControllerManager compares this text when it awakes, so the spelling must match there.
    // "Arrow" and "Tilt" are tested by name, and any other value gives the wheel.
    Prefs().SetString(PrefKeys::Controller, "Steer");
    Click();
}

void MenuManager::KontrolArrow() {
    Prefs().SetString(PrefKeys::Controller, "Arrow");
    Click();
}

void MenuManager::KontrolTilt() {
    Prefs().SetString(PrefKeys::Controller, "Tilt");
    Click();
}

void MenuManager::NextCar() {
    // At the last truck nothing happens, not even the click. With 3 trucks, index 2 meets the
    // bound of 2 and returns; an empty list has a bound of -1 and returns too.
    if (VehicleID >= static_cast<int>(vehicles.size()) - 1) return;
    HideShownTruck();
    ++VehicleID;
    ShowTruck();
    if (CarNumber) CarNumber->SetText(std::to_string(VehicleID));
    Click();
    SetBuyButtons();
    SetBrowseButtons();
}

void MenuManager::PrevCar() {
    if (VehicleID <= 0) return;
    // Hide, move the index, then show: the hide works on the old Player, and the show reads the
    // new index.
    HideShownTruck();
    --VehicleID;
    ShowTruck();
    if (CarNumber) CarNumber->SetText(std::to_string(VehicleID));
    Click();
    SetBuyButtons();
    SetBrowseButtons();
}

void MenuManager::SelectCar() {
    Prefs().SetInt(PrefKeys::VehicleID, VehicleID);
    // The unlock is written together with the choice because the rewarded ad's callback ends here
    // and has no unlock step of its own.
    Prefs().SetInt(PrefKeys::Indexed(PrefKeys::Vehicle, VehicleID), PrefKeys::kUnlocked);
    TombolGarage();
    HandTruckToGarage();
}

// The garage managers hold their own references to the truck and its parts, so they must be given
// the new ones whenever another truck is selected. Managers missing from the scene are skipped.
void MenuManager::HandTruckToGarage() {
    if (suspensionManager) suspensionManager->Player = Player;
    if (modificationManager) modificationManager->SetPlayer(Player);
    auto* mod = Player ? Player->GetComponent<VehicleMod>() : nullptr;
    // Both livery managers get the same treatment; a missing one enters the loop as null and is
    // passed over.
    for (LiveryModels* models : {liveryManager ? &liveryManager->models : nullptr,
                                 liveryReadyManager ? &liveryReadyManager->models : nullptr})
        if (models && mod) models->TakeModel(*mod);
    if (liveryManager) liveryManager->VehicleID = VehicleID;
    if (liveryReadyManager) liveryReadyManager->VehicleID = VehicleID;
    if (!rimsManager) return;
    // The index is handed over even when the truck has no VehicleMod; in that case the rim
    // references and colour code keep their previous values.
    rimsManager->VehicleID = VehicleID;
    if (!mod) return;
    rimsManager->RimsFL = mod->RimsFL;
    rimsManager->RimsFR = mod->RimsFR;
    rimsManager->RimsRL = mod->RimsRL;
    rimsManager->RimsRR = mod->RimsRR;
    rimsManager->RimsRL2 = mod->RimsRL2;
    rimsManager->RimsRR2 = mod->RimsRR2;
    rimsManager->ColorCode = mod->colorCode;
}

void MenuManager::NoSelectCar() {
    VehicleID = Prefs().GetInt(PrefKeys::VehicleID);
    SetBuyButtons();
}

void MenuManager::BuyCar() {
    Prefs().SetInt(PrefKeys::Indexed(PrefKeys::Vehicle, VehicleID), PrefKeys::kUnlocked);
    Click();
}

void MenuManager::TombolrewardedPlayer() {
    auto* ads = RewardedAdManager::Instance();
    if (!ads) {
        Log::Error("[MenuManager] No rewarded placement in this run; the truck stays locked");
        return;
    }
    // The callback may run after this menu is gone, so it holds a Ref and tests it instead of
    // using a bare this.
    Ref<MenuManager> self = this;
    ads->ShowAd([self] {
        // SelectCar reads VehicleID when the callback runs, not when the ad was requested.
        if (self) self->SelectCar();
    });
}

void MenuManager::TombolPlay() {
    SceneLoading::LoadPlay();
    Prefs().SetString(PrefKeys::GameType, kOffline);
    Analytics::LogEvent("play_offline");
}

void MenuManager::TombolPlayMultiplayer() {
    // Stored before the load begins, so the mode is in place when the play scene awakes.
    Prefs().SetString(PrefKeys::GameType, kOnline);
    SceneLoading::LoadPlay();
    Analytics::LogEvent("play_online");
}

void MenuManager::TombolrewardedCharacter() {
    auto* ads = RewardedAdManager::Instance();
    if (!ads) {
        Log::Error("[MenuManager] No rewarded placement in this run; the driver stays locked");
        return;
    }
    Ref<MenuManager> self = this;
    ads->ShowAd([self] {
        if (!self) return;
        // Choice and unlock are both stored before the return home. The index is this object's
        // copy, which the driver panel updates at each browse step.
        Prefs().SetInt(PrefKeys::CharacterID, self->CharacterID);
        Prefs().SetInt(PrefKeys::Indexed(PrefKeys::Character, self->CharacterID), PrefKeys::kUnlocked);
        self->TombolHome();
    });
}

void MenuManager::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.BeginList("vehicles");
    // A missing template gets a blank entry, so positions in the list remain truck indices.
    for (const auto& v : vehicles) inspector.Field("", v ? v->name : std::string());
    inspector.EndList();
    inspector.Bind("TombolHome", this, &MenuManager::TombolHome);
    inspector.Bind("TombolCharacter", this, &MenuManager::TombolCharacter);
    inspector.Bind("TombolGarage", this, &MenuManager::TombolGarage);
    inspector.Bind("TombolBackToGarage", this, &MenuManager::TombolBackToGarage);
    inspector.Bind("TombolScene", this, &MenuManager::TombolScene);
    inspector.Bind("TombolSetting", this, &MenuManager::TombolSetting);
    inspector.Bind("TombolSound", this, &MenuManager::TombolSound);
    inspector.Bind("TombolControl", this, &MenuManager::TombolControl);
    inspector.Bind("KontrolSteer", this, &MenuManager::KontrolSteer);
    inspector.Bind("KontrolArrow", this, &MenuManager::KontrolArrow);
    inspector.Bind("KontrolTilt", this, &MenuManager::KontrolTilt);
    inspector.Bind("NextCar", this, &MenuManager::NextCar);
    inspector.Bind("PrevCar", this, &MenuManager::PrevCar);
    inspector.Bind("SelectCar", this, &MenuManager::SelectCar);
    inspector.Bind("NoSelectCar", this, &MenuManager::NoSelectCar);
    inspector.Bind("BuyCar", this, &MenuManager::BuyCar);
    inspector.Bind("TombolrewardedPlayer", this, &MenuManager::TombolrewardedPlayer);
    inspector.Bind("TombolPlay", this, &MenuManager::TombolPlay);
    inspector.Bind("TombolPlayMultiplayer", this, &MenuManager::TombolPlayMultiplayer);
    inspector.Bind("TombolrewardedCharacter", this, &MenuManager::TombolrewardedCharacter);
}

}  // namespace kv
