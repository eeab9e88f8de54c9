#include "game/cameras/CameraLookAt.h"

#include "platform/physics.h"

namespace kv {

namespace {
// Bodies the watching camera must not stand in: everything solid, trucks and cars included.
int BodyMask() {
    int mask = Physics::DefaultRaycastLayers;
    for (const char* name : {"UI", "GPS", "Minimap", "Lamp"})
        if (int layer = LayerMask::NameToLayer(name); layer >= 0) mask &= ~(1 << layer);
    return mask;
}
constexpr float kClearance = 0.4f;  // metres of free space the camera keeps around itself
}  // namespace

bool CameraLookAt::InsideBody(const Vector3& at) { return Physics::CheckSphere(at, kClearance, BodyMask()); }

Vector3 CameraLookAt::ClearStand(const Transform& target) const {
    // Behind and above the truck, pulled in before anything in the way.
    const Vector3 aim = target.position() + Vector3::up * 2.0f;
    Vector3 back = -target.forward() * distance + Vector3::up * 3.0f;
    const float wanted = back.magnitude();
    back = back / wanted;
    RaycastHit hit;
    float reach = wanted;
    const Rigidbody* own = target.gameObject()->GetComponent<Rigidbody>();
    if (Physics::SphereCast(aim, kClearance, back, hit, wanted, BodyMask(), QueryTriggerInteraction::Ignore, own))
        reach = hit.distance;
    return aim + back * reach;
}

void CameraLookAt::Update(Transform& self, Transform* target) {
    if (!target) return;
    if (camera) {
        camera->fieldOfView = 55.0f;
        camera->nearClipPlane = 0.3f;
    }
    // It stays where it is, unless that is inside something (the cab it came from, a truck that
    // drove into it): then it steps out to a clear spot behind the truck.
    if (InsideBody(self.position())) self.SetPosition(ClearStand(*target));
    self.LookAt(target->position());
}

}  // namespace kv
