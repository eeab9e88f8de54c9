/*
 * Runs an endless blink loop once a skinned mesh renderer is found. BerkedipLoop awaits each Kedip
 * to its end before pausing again, so its blinks don't overlap.
 */
#include "game/lights/Mata.h"

namespace kv {

void Mata::Start() {
    skinnedMeshRenderer = GetComponent<SkinnedMeshRenderer>();
    if (!skinnedMeshRenderer) {
        Log::Warning("SkinnedMeshRenderer tidak ditemukan!");
        return;
    }
    StartCoroutine(BerkedipLoop());
}

Sequence Mata::BerkedipLoop() {
    while (true) {
        // The integer range excludes its upper end, giving 3 or 4 s; Kedip waits 1 or 2 s more
        // before closing.
        co_await Wait(static_cast<float>(Random::Range(3, 5)));
        co_await Kedip();
    }
}

Sequence Mata::Kedip() {
    co_await Wait(static_cast<float>(Random::Range(1, 3)));
    if (skinnedMeshRenderer) skinnedMeshRenderer->SetBlendShapeWeight(0, static_cast<float>(Random::Range(90, 100)));
    co_await Wait(Random::Range(0.1f, 0.25f));
    if (skinnedMeshRenderer) skinnedMeshRenderer->SetBlendShapeWeight(0, 0.0f);
}

void Mata::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("lid", skinnedMeshRenderer ? skinnedMeshRenderer->GetBlendShapeWeight(0) : 0.0f);
}

}  // namespace kv
