#pragma once
// The animated right turn-signal arrow: the "Kanan" frames at 10 a second, loaded once at start.
#include "game/lights/Flipbook.h"

namespace kv {

class RetingKanan final : public Flipbook {
public:
    RetingKanan() { Timer = 10.0f; }
    void Start() override;
    void OnDisable() override;
};

}  // namespace kv
