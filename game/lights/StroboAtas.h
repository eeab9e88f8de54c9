#pragma once
// The roof strobe: "Strobo/StroboAtas" at 20 frames a second in a random colour that changes every
// 0.2 s; the frames are reloaded every 2 s. Everything starts again each time the object is shown.
#include "game/lights/Flipbook.h"

namespace kv {

class StroboAtas final : public Flipbook {
public:
    StroboAtas() { Timer = 20.0f; }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace kv
