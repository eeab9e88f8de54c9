/*
 * Derives the green approach from the timer alone and pushes it to all eight lamps each frame.
 * Start must bind the lamps first; Set then touches objects and materials only when a lamp
 * changes.
 */
#include "game/traffic/Perempatan.h"

#include "platform/rendering.h"

namespace kv {

int Perempatan::GreenApproach(float t) {
    // Phase k runs from 13(k-1) s for 10 s; the 3 s after each phase are red everywhere.
    for (int k = 1; k <= 4; ++k) {
        // Phase 2 covers 13 up to but not including 23, so t = 15 gives 2 and t = 24 gives 0.
        const float from = 13.0f * static_cast<float>(k - 1);
        if (t >= from && t < from + 10.0f) return k;
    }
    return 0;
}

void Perempatan::Start() {
    const Ref<GameObject>* reds[] = {&Merah1, &Merah2, &Merah3, &Merah4};
    const Ref<GameObject>* greens[] = {&Hijau1, &Hijau2, &Hijau3, &Hijau4};
    auto bind = [](Lamp& lamp, const Ref<GameObject>& object) {
        lamp.object = object;
        if (!object) return;
        if (auto* renderer = object->GetComponent<Renderer>()) lamp.material = renderer->material();
    };
    for (std::size_t k = 0; k < 4; ++k) {
        bind(merah_[k], *reds[k]);
        bind(hijau_[k], *greens[k]);
    }
}

void Perempatan::Update() {
    timer += Time::deltaTime();
    if (timer >= kCycle) {
        timer = 0.0f;  // the lamps keep their state this frame
        return;
    }
    Show(GreenApproach(timer));
}

// Red is the exact opposite of green for each approach, so 0 turns all four reds on.
void Perempatan::Show(int green) {
    for (int k = 0; k < 4; ++k) {
        Set(hijau_[static_cast<std::size_t>(k)], green == k + 1);
        Set(merah_[static_cast<std::size_t>(k)], green != k + 1);
    }
}

void Perempatan::Set(Lamp& lamp, bool on) {
    // The initial -1 matches neither state, so the first call always applies, whatever the scene
    // had set.
    if (!lamp.object || lamp.lit == static_cast<int>(on)) return;
    lamp.lit = on ? 1 : 0;
    if (lamp.material) {
        if (on) {
            // The lamp glows in its own base colour, so red and green need no separate settings.
            lamp.material->SetColor("_EmissionColor", lamp.material->color());
            lamp.material->EnableKeyword("_EMISSION");
        } else {
            lamp.material->DisableKeyword("_EMISSION");
        }
    }
    lamp.object->SetActive(on);
}

void Perempatan::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("green", GreenApproach(timer));
}

}  // namespace kv
