/*
 * Puts the player's truck into the offline play scene. Awake picks the template by the stored
 * VehicleID, creates the truck at the spawn point and passes it to HandOver, which gives it to the
 * controllers that follow or steer it. The controls panel is switched on afterwards and can then
 * be hidden and shown by its button.
 */
#include "game/flow/GameManager.h"

#include "game/cameras/CameraController.h"
#include "game/common/PrefKeys.h"
#include "game/flow/SceneLoading.h"
#include "game/navigation/CameraMinimap.h"
#include "game/navigation/GPSManager.h"
#include "game/navigation/MinimapManager.h"
#include "game/navigation/TeleportManager.h"
#include "game/vehicle/ButtonManager.h"
#include "platform/prefs.h"

namespace kv {

void GameManager::Awake() {
    // An object already tagged "Player" stops the whole step: nothing is created and HandOver is
    // not called.
    if (!GameObject::FindWithTag("Player")) {
        int id = Prefs().GetInt(PrefKeys::VehicleID);
        if (id < 0 || id >= static_cast<int>(Vehicle.size())) {
            // A consistent build never meets this; drive truck 0 rather than nothing.
            Log::Warning("[GameManager] Stored VehicleID {} is outside the {} drivable trucks; truck 0 is used", id,
                         Vehicle.size());
            id = 0;
        }
        if (!Vehicle.empty() && Vehicle[static_cast<std::size_t>(id)]) {
            Vector3 pos = Spawnpoint ? Spawnpoint->transform()->position() : Vector3::zero;
            Quaternion rot = Spawnpoint ? Spawnpoint->transform()->rotation() : Quaternion::identity;
            Player = Instantiate(*Vehicle[static_cast<std::size_t>(id)], pos, rot);
            HandOver(Player);
        } else {
            Log::Error("[GameManager] No drivable truck template: nothing to spawn");
        }
    }
    // Outside the spawn branch, so the controls appear even when no truck was created.
    if (PanelKontrol) PanelKontrol->gameObject()->SetActive(true);
}

// Each consumer keeps its own reference, so a replacement truck has to pass through here again. A
// consumer missing from the scene is skipped; the radar is looked up through its instance, not a
// field.
void GameManager::HandOver(GameObject* truck) {
    if (!truck) return;
    if (buttonManager) buttonManager->Player = truck;
    if (cameraController) cameraController->Player = truck->transform();
    if (teleportManager) teleportManager->Player = truck;
    if (gpsManager) gpsManager->Player = truck;
    if (cameraMinimap) cameraMinimap->Player = truck;
    if (MinimapManager* radar = MinimapManager::Instance()) radar->Player = truck;
}

void GameManager::ButtonHideControl() {
    // The old value picks the direction: from alpha 1 the first press gives 0, the second 1. The
    // flag flips even without a panel.
    bool wasHidden = isKontrol;
    isKontrol = !isKontrol;
    if (!PanelKontrol) return;
    // The group keeps alpha within 0..1, so one press hides the panel and the next shows it.
    PanelKontrol->SetAlpha(PanelKontrol->alpha() + (wasHidden ? 1.0f : -1.0f));
}

void GameManager::TombolMenu() { SceneLoading::LoadMenu(); }

void GameManager::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.BeginList("Vehicle");
    for (const auto& t : Vehicle) inspector.Field("", t ? t->name : std::string());
    inspector.EndList();
    inspector.Bind("ButtonHideControl", this, &GameManager::ButtonHideControl);
    inspector.Bind("TombolMenu", this, &GameManager::TombolMenu);
}

}  // namespace kv
