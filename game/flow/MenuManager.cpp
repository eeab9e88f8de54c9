#include "game/flow/MenuManager.h"

#include "game/flow/GameMode.h"
#include "game/flow/PrefKeys.h"
#include "game/flow/SceneLoading.h"
#include "platform/prefs.h"

namespace kv {

void MenuManager::Awake() {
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
    if (VehicleID < 0 || VehicleID >= static_cast<int>(vehicles.size())) {
        Log::Warning("[MenuManager] Stored VehicleID {} is outside the {} display trucks; truck 0 is shown",
                     VehicleID, vehicles.size());
        VehicleID = 0;
    }
    if (!vehicles.empty() && vehicles[static_cast<std::size_t>(VehicleID)]) {
        Vector3 pos = SpawnPoint ? SpawnPoint->position() : Vector3::zero;
        Quaternion rot = SpawnPoint ? SpawnPoint->rotation() : Quaternion::identity;
        Player = Instantiate(*vehicles[static_cast<std::size_t>(VehicleID)], pos, rot);
    }
    if (CarNumber) CarNumber->SetText(std::to_string(VehicleID));
}

void MenuManager::TombolPlay() {
    SceneLoading::LoadPlay();
    Prefs().SetString(PrefKeys::GameType, kOffline);
}

void MenuManager::TombolPlayMultiplayer() {
    Prefs().SetString(PrefKeys::GameType, kOnline);
    SceneLoading::LoadPlay();
}

void MenuManager::KontrolSteer() { Prefs().SetString(PrefKeys::Controller, "Steer"); }
void MenuManager::KontrolArrow() { Prefs().SetString(PrefKeys::Controller, "Arrow"); }
void MenuManager::KontrolTilt() { Prefs().SetString(PrefKeys::Controller, "Tilt"); }

void MenuManager::Inspect(Inspector& inspector) {
    inspector.Field("SpawnPoint", SpawnPoint);
    inspector.Field("Player", Player);
    inspector.Field("CarNumber", CarNumber);
    inspector.Field("VehicleID", VehicleID);
    inspector.Field("isInitialized", isInitialized);
    inspector.Bind("TombolPlay", this, &MenuManager::TombolPlay);
    inspector.Bind("TombolPlayMultiplayer", this, &MenuManager::TombolPlayMultiplayer);
    inspector.Bind("KontrolSteer", this, &MenuManager::KontrolSteer);
    inspector.Bind("KontrolArrow", this, &MenuManager::KontrolArrow);
    inspector.Bind("KontrolTilt", this, &MenuManager::KontrolTilt);
}

}  // namespace kv
