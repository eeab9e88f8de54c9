/*
 * Clamps the height through the rigid body when there is one, else through the transform, leaving
 * x, z and the velocity as they are.
 */
#include "game/traffic/LockYPosition.h"

#include "platform/physics.h"

namespace kv {

void LockYPosition::Awake() { rb = GetComponent<Rigidbody>(); }

void LockYPosition::FixedUpdate() {
    Vector3 p = rb ? rb->position() : transform()->position();
    if (p.y >= minY || !autoAdjust) return;
    p.y = minY;
    if (rb) rb->SetPosition(p);
    else transform()->SetPosition(p);
}

void LockYPosition::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
