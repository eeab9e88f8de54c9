#pragma once
// The rotating beacon: "Strobo/StroboBelakang" at 20 frames a second, reloaded every 2 s; no
// colour change. The repeat starts once.
#include "game/lights/Flipbook.h"

namespace kv {

class StroboRotator final : public Flipbook {
public:
    StroboRotator() { Timer = 20.0f; }
    void Start() override;
    void OnDisable() override;
};

}  // namespace kv
