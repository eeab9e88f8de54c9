/*
 * Eases the object toward a spot set by the target's heading, then turns it to face the target.
 */
#include "game/cameras/CameraFollow.h"

namespace kv {

void CameraFollow::LateUpdate() {
    if (!target) {
        Log::Error("Camera target is not set!");
        return;
    }
    Vector3 wanted = target->position() + Vector3::up * height - target->forward() * distance;
    // At 50 frames a second the share is 5 * 0.02 = 0.1; the clamp keeps a long frame from
    // overshooting.
    transform()->SetPosition(Vector3::Lerp(transform()->position(), wanted, Mathf::Clamp01(smoothSpeed * Time::deltaTime())));
    transform()->LookAt(target->position());
}

void CameraFollow::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
