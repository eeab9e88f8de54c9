#pragma once
// The rear strobe: "Strobo/StroboBelakang" at 20 frames a second, reloaded every 4 s, in a random
// colour every 0.2 s. The repeats start once, at the first start; hidden and shown again it keeps
// only the flipbook.
#include "game/lights/Flipbook.h"

namespace kv {

class StroboBelakang final : public Flipbook {
public:
    StroboBelakang() { Timer = 20.0f; }
    void Start() override;
    void OnDisable() override;
};

}  // namespace kv
