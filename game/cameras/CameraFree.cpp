/*
 * Turns the rig in place from the inherited drag angles and eases the lens toward a wanted field
 * of view. Enable seeds both from their present values, so switching the view on causes no jump.
 */
#include "game/cameras/CameraFree.h"

namespace kv {

void CameraFree::Enable(Transform& self, Transform*) {
    TakeAngles(self);
    orbitDistance = distance;
    if (camera) m_fov = camera->fieldOfView;
}

void CameraFree::Update(Transform& self, Transform*) {
    const float dt = Time::deltaTime();
    // Spin comes before Drag, so a finger's push reaches the angles on the next frame.
    Spin();
    rotationXAxis = Mathf::Clamp(rotationXAxis, -kPitchLimit, kPitchLimit);
    self.SetRotation(Quaternion::Slerp(self.rotation(), Quaternion::Euler(rotationXAxis, rotationYAxis, 0.0f), dt * 5.0f));

    ReadBlocking();
    Drag(0.01f);
    if (float closer = PinchCloser(); closer != 0.0f) m_fov = Mathf::Clamp(closer * 10000.0f, kFovMin, kFovMax);
    // One positive step narrows the lens by 5 degrees, 55 to 50.
    if (float steps = Wheel(); steps != 0.0f) m_fov = Mathf::Clamp(m_fov - steps * kWheelStep, kFovMin, kFovMax);
    if (camera) camera->fieldOfView = Mathf::Lerp(camera->fieldOfView, m_fov, dt * 2.0f);
}

void CameraFree::Inspect(Inspector& in) {
    CameraDragMode::Inspect(in);
    InspectFields(in, *this, inspected);
}

}  // namespace kv
