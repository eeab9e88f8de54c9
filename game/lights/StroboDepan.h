#pragma once
// The front strobe: "Strobo/StroboDepan" at 10 frames a second, the frame also set every 0.1 s; no
// colour change. It starts again each time the object is shown.
#include "game/lights/Flipbook.h"

namespace kv {

class StroboDepan final : public Flipbook {
public:
    StroboDepan() { Timer = 10.0f; }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace kv
