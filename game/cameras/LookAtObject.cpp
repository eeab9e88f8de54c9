/*
 * Turns the object part of the way toward its target each frame.
 */
#include "game/cameras/LookAtObject.h"

namespace kv {

void LookAtObject::Update() {
    if (!target) return;
    Quaternion wanted = Quaternion::LookRotation(target->position() - transform()->position());
    // At 0.02 s a frame, 5 * 0.02 covers a tenth of the remaining turn.
    transform()->SetRotation(Quaternion::Slerp(transform()->rotation(), wanted, rotationSpeed * Time::deltaTime()));
}

void LookAtObject::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
