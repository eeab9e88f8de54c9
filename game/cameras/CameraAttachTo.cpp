/*
 * Pins the rig to the anchor's position and rotation each frame and adds a smoothed yaw that
 * follows the steering.
 */
#include "game/cameras/CameraAttachTo.h"

#include "game/vehicle/VehicleInput.h"
#include "game/vehicle/VehicleView.h"

namespace kv {

void CameraAttachTo::SetViewConfig(const VehicleView& view) { attachTarget = view.driverView; }

void CameraAttachTo::Initialize(Transform& self) { camera = self.gameObject()->GetComponentInChildren<Camera>(true); }

void CameraAttachTo::Enable(Transform&, Transform*) {
    if (!camera) return;
    camera->fieldOfView = 75.0f;
    camera->nearClipPlane = 0.1f;
}

void CameraAttachTo::Update(Transform& self, Transform* target) {
    Transform* anchor = attachTarget ? attachTarget.get() : target;
    if (!anchor) return;
    float steering = VehicleInput::SteeringTarget();
    // Closes a fraction of the remaining gap per frame: with steering 1, the default settings and
    // a 0.02 s frame, the offset goes from 0 to 20 * 0.04 = 0.8 degrees.
    currentYawOffset = Mathf::Lerp(currentYawOffset, steering * turnEffect, Time::deltaTime() * smoothSpeed);
    Vector3 euler = anchor->eulerAngles();
    // Only the yaw is offset; pitch and roll come straight from the anchor, so the view tilts with
    // it.
    self.SetPositionAndRotation(anchor->position(), Quaternion::Euler(euler.x, euler.y + currentYawOffset, euler.z));
}

void CameraAttachTo::Disable(Transform&, Transform*) {
    if (camera) camera->transform()->SetLocalRotation(Quaternion::identity);
}

void CameraAttachTo::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
