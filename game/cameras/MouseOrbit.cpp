/*
 * Swings the object around the target by the sideways mouse movement.
 */
#include "game/cameras/MouseOrbit.h"

#include "platform/input.h"

namespace kv {

void MouseOrbit::Update() {
    if (!target) {
        Log::Error("Target object is not set for camera orbit!");
        return;
    }
    Quaternion turn = Quaternion::AngleAxis(Input::GetAxis("Mouse X") * rotationSpeed, Vector3::up);
    Vector3 centre = target->position();
    // Turning the offset and the rotation by the same amount keeps the distance and the target's
    // place in the picture.
    transform()->SetPositionAndRotation(centre + turn * (transform()->position() - centre), turn * transform()->rotation());
}

void MouseOrbit::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
