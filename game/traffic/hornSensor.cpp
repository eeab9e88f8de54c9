/*
 * Casts three rays each frame and sounds the horn on the first close hit while no wait is running.
 */
#include "game/traffic/hornSensor.h"

#include "platform/audio.h"
#include "platform/physics.h"

namespace kv {

void hornSensor::Update() {
    waitingTime = Mathf::Max(0.0f, waitingTime - Time::deltaTime());
    if (!raycastPoint) return;
    for (float v : {-1.0f, 0.0f, 1.0f}) {
        posisi = v;
        rotate = lentgh != 0.0f ? v / lentgh : 0.0f;
        const Vector3 origin = raycastPoint->TransformPoint({v, 0.0f, 0.0f});
        const Vector3 direction = raycastPoint->TransformDirection({v, 0.0f, lentgh});
        RaycastHit hit;
        if (!Physics::Raycast(origin, direction, hit, lentgh, layerMask)) continue;
        // The exact comparison works because the countdown is clamped to 0. A honk sets the wait
        // at once, so the remaining rays of this frame cannot honk again.
        if (hit.distance < kHornDistance && waitingTime == 0.0f) {
            waitingTime = Random::Range(2.0f, 5.0f);
            if (horn) horn->Play();
        }
    }
}

void hornSensor::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
