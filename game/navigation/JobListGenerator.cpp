/*
 * Builds the clickable destination list and carries out the two choices each item offers. Start
 * hides the route display and fills the list from the GPS manager's destination points; each
 * button then calls Go or Teleport with the index and object bound to it at that time. Both hide
 * the list once a choice is made. Destinations that change after Start appear only when
 * GenerateJobList runs again.
 */
#include "game/navigation/JobListGenerator.h"

#include "game/cameras/CameraController.h"
#include "game/navigation/GPSManager.h"
#include "game/navigation/GPSRoute.h"
#include "game/navigation/TeleportManager.h"

namespace kv {

namespace {
template <class T>
T* Child(GameObject* item, std::string_view name) {
    Transform* t = item->transform()->Find(name);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}
}  // namespace

void JobListGenerator::Start() {
    if (!cameraController) cameraController = FindObjectOfType<CameraController>();
    if (gpsRoute) gpsRoute->gameObject()->SetActive(false);
    GenerateJobList();
}

void JobListGenerator::GenerateJobList() {
    // Old items go first, so a repeated call replaces the list instead of appending to it, and a
    // missing manager, prefab or container leaves it empty.
    for (auto& item : spawnedItems)
        if (item) Destroy(item.get());
    spawnedItems.clear();
    if (!gpsManager || !jobItemPrefab || !contentParent) return;
    const auto& points = gpsManager->destinationPoints;
    for (std::size_t i = 0; i < points.size(); ++i) {
        GameObject* dest = points[i];
        // Empty slots get no item, but i still counts them: for {A, none, C} the items carry 0 and
        // 2, which keeps each index valid for destinationPoints.
        if (!dest) continue;
        GameObject* item = Instantiate(*jobItemPrefab, contentParent->transform());
        item->SetName("JobItem_" + dest->name());
        if (auto* title = Child<Text>(item, "Title")) title->SetText(dest->name());
        Ref<JobListGenerator> self = this;
        Ref<GameObject> target = dest;
        const int index = static_cast<int>(i);
        // The handler holds references and tests self on the click, because the list may be gone
        // by then; Go does the same for the destination.
        if (auto* go = Child<Button>(item, "ButtonGO"))
            go->onClick.AddListener([self, index, target] { if (self) self->Go(index, target); });
        if (auto* tp = Child<Button>(item, "ButtonTeleport"))
            tp->onClick.AddListener([self, index, target] { if (self) self->Teleport(index, target); });
        spawnedItems.emplace_back(item);
    }
}

void JobListGenerator::Go(int index, GameObject* dest) {
    if (!dest) return;
    // The index is stored before RequestPath, which is given no destination of its own.
    if (gpsManager) gpsManager->currentDestinationIndex = index;
    if (destinationText) destinationText->SetText(dest->name());
    if (gpsRoute) {
        gpsRoute->gameObject()->SetActive(true);
        gpsRoute->RequestPath();
    }
    Log::Info("GPS set to: " + dest->name());
    gameObject()->SetActive(false);
}

void JobListGenerator::Teleport(int index, GameObject* dest) {
    if (!dest) return;
    // This only requests the jump; the truck moves later, when the confirmation button calls
    // TombolTeleport.
    if (teleportManager) teleportManager->TombolTeleportIndex(index);
    if (destinationText) destinationText->SetText(dest->name());
    if (gpsRoute) gpsRoute->gameObject()->SetActive(false);
    if (cameraController) cameraController->CameraFollow();
    Log::Info("Teleport ke: " + dest->name());
    gameObject()->SetActive(false);
}

void JobListGenerator::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.BeginList("spawnedItems");
    for (const auto& item : spawnedItems) in.Field("", item);
    in.EndList();
    in.Bind("GenerateJobList", this, &JobListGenerator::GenerateJobList);
}

}  // namespace kv
