/*
 * Chooses a roadside point anew each frame and turns the rig toward the aim point. Initialize
 * collects the tagged points, SeeingPoint picks one by distance and line of sight, and Update
 * either stands there or runs the fallback view. The following flag remembers which of the two is
 * active, so that the fallback is started once per takeover.
 */
#include "game/cameras/CameraCinematic.h"

#include "game/cameras/CameraSmoothFollow.h"
#include "game/vehicle/VehicleView.h"
#include "platform/physics.h"

namespace kv {

void CameraCinematic::SetViewConfig(const VehicleView& view) { centerView = view.centerView; }

void CameraCinematic::Initialize(Transform& self) {
    camera = self.gameObject()->GetComponentInChildren<Camera>(true);
    // Taken afresh on every start of the rig, so a rig switched off and on lists each point once.
    cameraPositions.clear();
    for (GameObject* point : GameObject::FindGameObjectsWithTag("Cinematic")) cameraPositions.push_back(point->transform());
}

float CameraCinematic::FieldOfViewAt(float distance) {
    // Written as a negated comparison so that NaN is caught along with zero and negative
    // distances, before the division below.
    if (!(distance > 0.0f)) return 40.0f;
    // Up to 70 m the minimum is 1 and the result 40 degrees; at 140 m it is 55 - 15 * 0.5 = 47.5.
    return 55.0f - 15.0f * Mathf::Min(1.0f, 70.0f / distance);
}

namespace {
// What blocks a roadside point's view: the world's solid things, not the cars or the trucks.
int SightMask() {
    int mask = Physics::DefaultRaycastLayers;
    // A name without a layer yields a negative number and is skipped, since shifting by it would
    // be undefined.
    for (const char* name : {"Player", "Traffic", "UI", "GPS", "Minimap", "Lamp"})
        if (int layer = LayerMask::NameToLayer(name); layer >= 0) mask &= ~(1 << layer);
    return mask;
}
}  // namespace

Transform* CameraCinematic::SeeingPoint(const Vector3& p, const Rigidbody* own) const {
    Transform* best = nullptr;
    // Distances are compared squared, starting at 160 * 160 = 25600 by default; the limit shrinks
    // to the best point so far, which spares farther points the raycast.
    float bestSqr = viewRange * viewRange;
    const int mask = SightMask();
    for (const Ref<Transform>& point : cameraPositions) {
        if (!point) continue;
        const Vector3 from = point->position();
        const float d = (from - p).sqrMagnitude();
        // A point exactly at the range limit still counts, while of two equally near points the
        // earlier in the list wins.
        if (d > bestSqr || (best && d == bestSqr)) continue;
        const Vector3 toAim = p - from;
        RaycastHit hit;
        // The ray ends at the aim point, so nothing behind it can block the view, and trigger
        // volumes are ignored.
        if (Physics::Raycast(from, toAim.normalized(), hit, toAim.magnitude(), mask, QueryTriggerInteraction::Ignore, own))
            continue;
        best = point;
        bestSqr = d;
    }
    return best;
}

void CameraCinematic::Reset(Transform& self, Transform* target) {
    // With the flag cleared, the next Update that needs the fallback enables and resets it again,
    // as after a change of target.
    following = false;
    closestPosition = nullptr;
    (void)self, (void)target;
}

void CameraCinematic::Update(Transform& self, Transform* target) {
    Transform* aim = AimPoint(centerView, target);
    if (!aim) return;
    const Vector3 p = aim->position();
    closestPosition = SeeingPoint(p, target ? target->gameObject()->GetComponentInParent<Rigidbody>() : nullptr);
    if (!closestPosition && fallback && target) {
        // No point sees the truck: the chase view, started afresh when it takes over.
        if (!following) {
            fallback->Enable(self, target);
            fallback->Reset(self, target);
            following = true;
        }
        fallback->Update(self, target);
        return;
    }
    following = false;
    // With no seeing point and no fallback or target, the rig stays where it is and only turns.
    if (closestPosition) self.SetPosition(closestPosition->position());
    self.LookAt(p);
    if (camera) {
        float d = Vector3::Distance(self.position(), p);
        // Eases toward the wanted lens on unscaled time, so the zoom goes on while game time is
        // slowed or stopped.
        camera->fieldOfView = Mathf::Lerp(camera->fieldOfView, FieldOfViewAt(d), Time::unscaledDeltaTime());
    }
}

void CameraCinematic::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("cameraPositions", static_cast<int>(cameraPositions.size()));
}

}  // namespace kv
