/*
 * Moves local x toward a random target; target, speed and wait are redrawn together whenever the
 * timer runs out.
 */
#include "game/lights/BolaMata.h"

namespace kv {

void BolaMata::NewTarget() {
    randomTarget = Random::Range(-0.05f, 0.05f);
    randomSpeed = Random::Range(4.0f, 6.0f);
    moveTimer = Random::Range(1.0f, 3.0f);
}

void BolaMata::Start() { NewTarget(); }

void BolaMata::Update() {
    const float dt = Time::deltaTime();
    moveTimer -= dt;
    if (moveTimer <= 0.0f) NewTarget();
    Vector3 p = transform()->localPosition();
    // With speed 5 and dt 0.02, a tenth of the remaining gap.
    p.x = Mathf::Lerp(p.x, randomTarget, dt * randomSpeed);
    transform()->SetLocalPosition(p);
}

void BolaMata::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
