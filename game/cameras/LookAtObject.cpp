/*
 * Turns by a share of the remaining angle each frame, so it slows as it nears the target: at speed
 * 5 and 0.02 s, a tenth.
 */
#include "game/cameras/LookAtObject.h"

namespace kv {

void LookAtObject::Update() {
    if (!target) return;
    Quaternion wanted = Quaternion::LookRotation(target->position() - transform()->position());
    transform()->SetRotation(Quaternion::Slerp(transform()->rotation(), wanted, rotationSpeed * Time::deltaTime()));
}

void LookAtObject::Inspect(Inspector& in) {
    in.Field("target", target);
    in.Field("rotationSpeed", rotationSpeed);
}

}  // namespace kv
