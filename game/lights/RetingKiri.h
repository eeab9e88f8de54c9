#pragma once
// The animated left turn-signal arrow: the "Kanan" frames as well (there is no separate left
// folder; the mesh mirrors them), at 10 a second, loaded once at start.
#include "game/lights/Flipbook.h"

namespace kv {

class RetingKiri final : public Flipbook {
public:
    RetingKiri() { Timer = 10.0f; }
    void Start() override;
    void OnDisable() override;
};

}  // namespace kv
