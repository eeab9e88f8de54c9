/*
 * Runs a teleport in two stages that share isCraneTeleport and selectedTeleportIndex. A request
 * goes through Arm, whose ad callback stores the choice and opens the panel; TombolTeleport later
 * consumes that choice and passes a target to ObjectTeleport. That method moves the truck, resets
 * the camera, starts the fade and raises onTeleported, in this order.
 */
#include "game/navigation/TeleportManager.h"

#include "game/ads/RewardedAdPlay.h"
#include "game/cameras/CameraController.h"
#include "game/navigation/GPSManager.h"
#include "game/navigation/NearestPoint.h"
#include "game/vehicle/TruckRecovery.h"
#include "platform/physics.h"

namespace kv {

namespace {
// teleportPoints returns a reference, so its empty result must outlive the call.
const std::vector<Ref<GameObject>> kNone;
}

void TeleportManager::Awake() {
    RefreshCranes();
    if (!gpsManager) gpsManager = GPSManager::Instance();
}

void TeleportManager::RefreshCranes() {
    cranePositions.clear();
    for (GameObject* go : GameObject::FindGameObjectsWithTag("Crane")) cranePositions.emplace_back(go);
}

const std::vector<Ref<GameObject>>& TeleportManager::teleportPoints() const {
    return gpsManager ? gpsManager->destinationPoints : kNone;
}

void TeleportManager::Arm(int index, bool crane) {
    auto* ads = RewardedAdPlay::Instance();
    if (!ads) {
        Log::Error("[TeleportManager] No rewarded placement in this run; no teleport");
        return;
    }
    Ref<TeleportManager> self = this;
    // The choice is stored inside the callback, not before it, so an ad without a reward leaves
    // the earlier state untouched. The manager may be gone by then, hence the test of self.
    ads->ShowAd([self, index, crane] {
        if (!self) return;
        if (self->ReadyTeleportPannel) self->ReadyTeleportPannel->SetActive(true);
        self->isCraneTeleport = crane;
        self->selectedTeleportIndex = index;
    });
}

void TeleportManager::TombolTeleportIndex(int index) {
    // Checked before Arm, so no ad is played for an index that has no destination.
    if (index < 0 || index >= static_cast<int>(teleportPoints().size())) return;
    Arm(index, false);
}

// No crane is picked yet: the nearest is chosen at the jump, from where the truck stands then.
void TeleportManager::TombolTeleportCrane() { Arm(-1, true); }

void TeleportManager::TombolTeleport() {
    if (isCraneTeleport) {
        isCraneTeleport = false;
        CraneTeleport();
        Log::Info("Teleport Crane");
        return;
    }
    const auto& points = teleportPoints();
    // The range is tested again because the shared list can change between the request and the
    // button press.
    if (selectedTeleportIndex < 0 || selectedTeleportIndex >= static_cast<int>(points.size())) return;
    GameObject* target = points[static_cast<std::size_t>(selectedTeleportIndex)];
    // Disarmed before the jump, so a second press finds -1 and does nothing.
    selectedTeleportIndex = -1;
    ObjectTeleport(target);
    if (target) Log::Info("Teleport: " + target->name());
}

GameObject* TeleportManager::GetClosestTeleportPosition(GameObject* player) const {
    if (!player) return nullptr;
    return NearestTo(cranePositions, player->transform()->position());
}

void TeleportManager::CraneTeleport() {
    if (GameObject* crane = GetClosestTeleportPosition(Player)) ObjectTeleport(crane);
}

void TeleportManager::ObjectTeleport(GameObject* teleport) {
    if (!teleport || !Player) return;
    // Set down on the ground under the point, at rest: the point may lie below the surface or
    // above it, and a truck put there is thrown out of the ground or falls onto it.
    const Transform* to = teleport->transform();
    // Only the heading is passed on, not the point's tilt. If placing fails, the truck takes the
    // point's exact pose and its velocities are cleared, so it does not carry its old motion
    // along.
    if (!TruckRecovery::PlaceAtRest(Player, to->position(), to->eulerAngles().y)) {
        Player->transform()->SetPositionAndRotation(to->position(), to->rotation());
        ResetPlayerPhysics();
    }
    // The rig would otherwise chase the truck across the map from where it was.
    if (!cameraController) cameraController = FindObjectOfType<CameraController>();
    if (cameraController) cameraController->ResetCamera();
    // At speed 0.3 the overlay goes from opaque to clear in about 1 / 0.3 = 3.3 seconds.
    StartCoroutine(ImageFadeOut(0.3f));
    onTeleported.Invoke();
}

void TeleportManager::ResetPlayerPhysics() {
    if (!Player) return;
    if (auto* body = Player->GetComponent<Rigidbody>()) {
        body->SetVelocity(Vector3::zero);
        body->SetAngularVelocity(Vector3::zero);
    }
}

Sequence TeleportManager::ImageFadeOut(float speed) {
    if (!imageFade) co_return;
    Color c = imageFade->color();
    c.a = 1.0f;
    imageFade->SetColor(c);
    while (imageFade && c.a > 0.0f) {
        co_await NextFrame();
        // The overlay can be destroyed while the coroutine waits for the next frame, so it is
        // tested again before use.
        if (!imageFade) co_return;
        c.a -= Time::deltaTime() * speed;
        imageFade->SetColor(c);
    }
}

void TeleportManager::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Bind("TombolTeleportIndex", this, &TeleportManager::TombolTeleportIndex);
    in.Bind("TombolTeleportCrane", this, &TeleportManager::TombolTeleportCrane);
    in.Bind("TombolTeleport", this, &TeleportManager::TombolTeleport);
}

}  // namespace kv
