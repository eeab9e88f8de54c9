#include "game/cameras/CameraCinematic.h"

#include "game/vehicle/VehicleView.h"

namespace kv {

void CameraCinematic::SetViewConfig(const VehicleView& view) { centerView = view.centerView; }

void CameraCinematic::Initialize(Transform& self) {
    camera = self.gameObject()->GetComponentInChildren<Camera>(true);
    // Taken afresh on every start of the rig, so a rig switched off and on lists each point once.
    cameraPositions.clear();
    for (GameObject* point : GameObject::FindGameObjectsWithTag("Cinematic")) cameraPositions.push_back(point->transform());
}

float CameraCinematic::FieldOfViewAt(float distance) {
    if (!(distance > 0.0f)) return 40.0f;
    return 55.0f - 15.0f * Mathf::Min(1.0f, 70.0f / distance);
}

void CameraCinematic::Update(Transform& self, Transform* target) {
    Transform* aim = AimPoint(centerView, target);
    if (!aim) return;
    const Vector3 p = aim->position();
    float best = Mathf::Infinity;
    for (const Ref<Transform>& point : cameraPositions) {
        if (!point) continue;
        float d = (point->position() - p).sqrMagnitude();
        if (d < best) {
            best = d;
            closestPosition = point;
        }
    }
    if (closestPosition) self.SetPosition(closestPosition->position());
    self.LookAt(p);
    if (camera) {
        float d = Vector3::Distance(self.position(), p);
        camera->fieldOfView = Mathf::Lerp(camera->fieldOfView, FieldOfViewAt(d), Time::unscaledDeltaTime());
    }
}

void CameraCinematic::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("cameraPositions", static_cast<int>(cameraPositions.size()));
}

}  // namespace kv
