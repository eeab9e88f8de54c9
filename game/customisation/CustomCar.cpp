/*
 * Switches the garage between its customisation panels so that at most the chosen one is active.
 * Opening the screen looks up the menu, the truck index and the two preview owners; each tab
 * button then goes through one shared routine, which first drops previews and then sets the
 * panels. The reset can also be called on its own through its binding.
 */
#include "game/customisation/CustomCar.h"

#include "game/customisation/LiveryReadyManager.h"
#include "game/customisation/VehicleMod.h"
#include "game/flow/MenuManager.h"
#include "game/settings/SoundManager.h"

namespace kv {

void CustomCar::OnEnable() {
    if (GameObject* controller = GameObject::FindWithTag("GameController")) {
        menuManager = controller->GetComponent<MenuManager>();
        if (menuManager) VehicleID = menuManager->VehicleID;
    }
    liveryReadyManager = FindObjectOfType<LiveryReadyManager>(true);
    vehicleMod = FindObjectOfType<VehicleMod>();
}

// An unset panel is skipped; an unset `tab` matches no set panel, so all of them close.
void CustomCar::ShowTab(const Ref<GameObject>& tab) {
    // Must come before the hotspots are set below, because the reset hides them; run afterwards,
    // it would leave the modification tab without them.
    ResetUnpurchasedModPreviews();
    for (const Ref<GameObject>* panel : {&LiveryReady, &Livery, &Suspension, &Body, &Rims, &RimsColor, &Horn, &Modification})
        if (*panel) (*panel)->SetActive(panel->get() == tab.get());
    SoundManager::playClick();
    // The final `&& tab` matters when `Modification` is unset: two null pointers compare equal,
    // and the hotspots would show for a missing panel.
    if (modificationButton) modificationButton->SetActive(tab.get() == Modification.get() && tab);
}

void CustomCar::TombolLiveryReady() { ShowTab(LiveryReady); }
void CustomCar::TombolLivery() { ShowTab(Livery); }
void CustomCar::TombolSuspension() { ShowTab(Suspension); }
void CustomCar::TombolBody() { ShowTab(Body); }
void CustomCar::TombolRims() { ShowTab(Rims); }
void CustomCar::TombolRimsColor() { ShowTab(RimsColor); }
void CustomCar::TombolHorn() { ShowTab(Horn); }
void CustomCar::TombolModification() { ShowTab(Modification); }

void CustomCar::ResetUnpurchasedModPreviews() {
    // Looked up again in case the truck's part was not found when the screen opened.
    if (!vehicleMod) vehicleMod = FindObjectOfType<VehicleMod>();
    if (vehicleMod) vehicleMod->ResetPreviewMods();
    if (liveryReadyManager) liveryReadyManager->ResetLiveryPreview();
    if (modificationButton) modificationButton->SetActive(false);
}

void CustomCar::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Bind("TombolLiveryReady", this, &CustomCar::TombolLiveryReady);
    in.Bind("TombolLivery", this, &CustomCar::TombolLivery);
    in.Bind("TombolSuspension", this, &CustomCar::TombolSuspension);
    in.Bind("TombolBody", this, &CustomCar::TombolBody);
    in.Bind("TombolRims", this, &CustomCar::TombolRims);
    in.Bind("TombolRimsColor", this, &CustomCar::TombolRimsColor);
    in.Bind("TombolHorn", this, &CustomCar::TombolHorn);
    in.Bind("TombolModification", this, &CustomCar::TombolModification);
    in.Bind("ResetUnpurchasedModPreviews", this, &CustomCar::ResetUnpurchasedModPreviews);
}

}  // namespace kv
