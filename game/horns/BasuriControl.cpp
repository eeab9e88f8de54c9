/*
 * Shows the horn rows unlocked for the stored truck model and passes each press on to the horn
 * component of the player's truck. Awake settles the rows from the preferences, while OnEnable
 * looks the truck up each time the panel is enabled, so a truck spawned in between is found.
 * Without a horn component the presses do nothing.
 */
#include "game/horns/BasuriControl.h"

#include "game/common/PrefKeys.h"
#include "game/horns/TeloletManager.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace kv {

// Set "Sirene" and model 3 give "Sirene_v0_3". The set names in Awake's table are part of the
// stored key, so changing one there would hide unlocks already made.
std::string BasuriControl::UnlockKey(std::string_view set, int vehicleId) {
    return std::string(set) + "_v0_" + std::to_string(vehicleId);
}

void BasuriControl::Awake() {
    VehicleID = Prefs().GetInt(PrefKeys::VehicleID);
    const std::pair<const char*, Ref<GameObject>*> rows[] = {
        {"Sirene", &Sirene},   {"TeloletV3", &TeloletV3},         {"TeloletV4", &TeloletV4},
        {"TeloletViral1", &TeloletViral1}, {"TeloletViral2", &TeloletViral2}, {"TeloletViral3", &TeloletViral3},
    };
    bool anyShown = false;
    for (const auto& [set, row] : rows) {
        bool unlocked = PrefKeys::IsUnlocked(Prefs().GetInt(UnlockKey(set, VehicleID)));
        if (*row) (*row)->SetActive(unlocked);
        // A row counts only when it is both unlocked and present, so an unlocked set without a row
        // does not keep the backing visible.
        anyShown = anyShown || (*row && unlocked);
    }
    // With no set unlocked the panel's backing would be an empty box over the road.
    if (auto* backing = GetComponent<Image>()) backing->SetEnabled(anyShown);
}

void BasuriControl::OnEnable() {
    Player = GameObject::FindWithTag("Player");
    if (Player) teloletManager = Player->GetComponent<TeloletManager>();
}

void BasuriControl::TombolSirene(int nomor) {
    // Buttons count from 1 and the clips from 0, so button 1 asks for clip 0. A number outside the
    // set is harmless: TeloletManager finds no clip for it and stays silent.
    if (teloletManager) teloletManager->TombolSirene(nomor - 1);
}
void BasuriControl::TombolTeloletV3(int nomor) {
    if (teloletManager) teloletManager->TombolTeloletV3(nomor - 1);
}
void BasuriControl::TombolTeloletV4(int nomor) {
    if (teloletManager) teloletManager->TombolTeloletV4(nomor - 1);
}
void BasuriControl::TombolTeloletViral1() {
    if (teloletManager) teloletManager->TombolTeloletViral1();
}
void BasuriControl::TombolTeloletViral2() {
    if (teloletManager) teloletManager->TombolTeloletViral2();
}
void BasuriControl::TombolTeloletViral3() {
    if (teloletManager) teloletManager->TombolTeloletViral3();
}

void BasuriControl::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Bind("TombolSirene", this, &BasuriControl::TombolSirene);
    inspector.Bind("TombolTeloletV3", this, &BasuriControl::TombolTeloletV3);
    inspector.Bind("TombolTeloletV4", this, &BasuriControl::TombolTeloletV4);
    inspector.Bind("TombolTeloletViral1", this, &BasuriControl::TombolTeloletViral1);
    inspector.Bind("TombolTeloletViral2", this, &BasuriControl::TombolTeloletViral2);
    inspector.Bind("TombolTeloletViral3", this, &BasuriControl::TombolTeloletViral3);
}

}  // namespace kv
