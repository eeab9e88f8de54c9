/*
 * Runs one entry through three states: locked, previewing and unlocked. Trying a variant changes
 * the truck but no preference; the ad's reward writes the unlock and the selection, and cancelling
 * paints the stored selection again. Entries of the same category are separate components that
 * find each other through the scene, so that one preview or unlock pushes the others out of
 * theirs. The preference keys are built in Start from the category, variant and vehicle, so those
 * must be set before it runs.
 */
#include "game/customisation/ModController.h"

#include "game/common/PrefKeys.h"
#include "game/customisation/Reward.h"
#include "game/customisation/VehicleMod.h"
#include "game/settings/SoundManager.h"
#include "platform/prefs.h"

namespace kv {

namespace {
void Show(const Ref<Button>& button, bool shown) {
    if (button) button->gameObject()->SetActive(shown);
}
}  // namespace

void ModController::Start() {
    // A reference set beforehand is kept; with no truck at all the keys are built for vehicle 0.
    if (!vehicleMod) vehicleMod = FindObjectOfType<VehicleMod>();
    int vehicle = vehicleMod ? vehicleMod->VehicleID : 0;
    unlockKey = PrefKeys::ModVariant(modKey, variantIndex, vehicle);
    selectedKey = PrefKeys::ModSelected(modKey, vehicle);
    isUnlocked = PrefKeys::IsUnlocked(Prefs().GetInt(unlockKey, 0));
    isPreviewing = false;
    UpdateButtonState();
    using Op = void (ModController::*)();
    const std::pair<Button*, Op> wiring[] = {{tryButton.get(), &ModController::OnTryClick},
                                             {watchAdButton.get(), &ModController::OnWatchAdClick},
                                             {removeButton.get(), &ModController::OnRemoveClick},
                                             {cancelButton.get(), &ModController::OnCancelClick}};
    // One loop wires all four buttons through member pointers; missing buttons are skipped. The
    // Ref is tested on each click, in case the entry is gone by then.
    for (auto [button, op] : wiring)
        if (button)
            button->onClick.AddListener([self = Ref<ModController>(this), op] {
                if (self) (self.get()->*op)();
            });
}

// Locked shows try, previewing shows watch-ad and cancel, unlocked shows remove alone. Call it
// after every change of either flag, as the buttons do not follow by themselves.
void ModController::UpdateButtonState() {
    Show(tryButton, !isUnlocked && !isPreviewing);
    Show(watchAdButton, !isUnlocked && isPreviewing);
    Show(cancelButton, !isUnlocked && isPreviewing);
    Show(removeButton, isUnlocked);
}

void ModController::OnTryClick() {
    if (!vehicleMod) return;
    SoundManager::playClick();
    ResetOtherControllers(false);
    vehicleMod->PreviewVariant(modKey, variantIndex);
    isPreviewing = true;
    UpdateButtonState();
}

// Touches only other entries with the same modKey. Without fullReset they just leave their
// preview; with it they also lose their unlock, in memory and in the preferences. The truck's
// parts are left to the caller.
void ModController::ResetOtherControllers(bool fullReset) {
    int vehicle = vehicleMod ? vehicleMod->VehicleID : 0;
    for (ModController* other : FindObjectsOfType<ModController>()) {
        if (other == this || other->modKey != modKey) continue;
        if (fullReset) {
            other->isUnlocked = false;
            Prefs().DeleteKey(PrefKeys::ModVariant(modKey, other->variantIndex, vehicle));
        }
        other->isPreviewing = false;
        other->UpdateButtonState();
    }
}

void ModController::OnWatchAdClick() {
    if (!vehicleMod) return;
    SoundManager::playClick();
    AfterRewardedAd([self = Ref<ModController>(this)] {
        if (self) self->UnlockVariant();
    });
}

void ModController::UnlockVariant() {
    // Clears the rivals first: if variant 1 was unlocked and 2 is rewarded, the key of 1 is
    // deleted before 2 is stored as unlocked and selected.
    ResetOtherControllers(true);
    Prefs().SetInt(unlockKey, PrefKeys::kUnlocked);
    Prefs().SetInt(selectedKey, variantIndex);
    // A failed flush is only logged; the variant is still applied for this session.
    if (!Prefs().Flush()) Log::Warning("[ModController] The unlock of {} variant {} could not be flushed to disk", modKey, variantIndex);
    isUnlocked = true;
    isPreviewing = false;
    if (vehicleMod) vehicleMod->ApplyVariant(modKey, variantIndex);
    UpdateButtonState();
    Log::Info("[ModController] Unlocked {} variant {}", modKey, variantIndex);
}

void ModController::OnRemoveClick() {
    if (!vehicleMod) return;
    SoundManager::playClick();
    Log::Info("[ModController] Removing {}_{}", modKey, variantIndex);
    Prefs().DeleteKey(unlockKey);
    Prefs().DeleteKey(selectedKey);
    isUnlocked = isPreviewing = false;
    // The underscore belongs to the match: "Door_" finds "Door_1" but not "DoorHandle_1".
    std::string prefix = modKey + "_";
    GameObject* stock = nullptr;
    for (Transform* t : vehicleMod->GetComponentsInChildren<Transform>(true)) {
        GameObject* go = t->gameObject();
        // The stock part matches the prefix too and is switched off here, so it has to be switched
        // on again after the loop.
        if (go->name().starts_with(prefix)) go->SetActive(false);
        if (!stock && go->name() == prefix + "0") stock = go;
    }
    if (vehicleMod->HasDefaultMod(modKey)) {
        if (stock) {
            stock->SetActive(true);
            // Written after selectedKey was deleted above, so the selection ends as 0 only when
            // the stock part was found.
            Prefs().SetInt(selectedKey, 0);
            Log::Info("[ModController] " + modKey + " reverted to default variant (0)");
        } else {
            Log::Warning("[ModController] " + modKey + " default _0 not found!");
        }
    } else {
        // With no default to return to, the unlock keys of variants 0 to 9 are cleared for this
        // vehicle.
        for (int i = 0; i < 10; ++i) Prefs().DeleteKey(PrefKeys::ModVariant(modKey, i, vehicleMod->VehicleID));
        Log::Info("[ModController] " + modKey + " removed completely (no default config)");
    }
    UpdateButtonState();
    ResetOtherControllers(false);
}

void ModController::OnCancelClick() {
    if (!isPreviewing) return;
    SoundManager::playClick();
    isPreviewing = false;
    // Goes back to the stored selection, or to variant 0 when none is stored.
    if (vehicleMod) vehicleMod->PreviewVariant(modKey, Prefs().GetInt(selectedKey, 0));
    UpdateButtonState();
}

void ModController::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Bind("OnTryClick", this, &ModController::OnTryClick);
    in.Bind("OnWatchAdClick", this, &ModController::OnWatchAdClick);
    in.Bind("OnRemoveClick", this, &ModController::OnRemoveClick);
    in.Bind("OnCancelClick", this, &ModController::OnCancelClick);
}

}  // namespace kv
