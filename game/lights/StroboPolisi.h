#pragma once
// The police strobe: "Strobo/StroboAtas" on the shared material, so every lamp that uses it shows
// the same colour and frame; red and blue alternate every 0.2 s, red first. The repeats start
// once.
#include "game/lights/Flipbook.h"

namespace kv {

class StroboPolisi final : public Flipbook {
public:
    StroboPolisi() { Timer = 20.0f; }
    static inline const Color kRed{1, 0, 0, 1};
    static inline const Color kBlue{0, 0, 1, 1};

    void Start() override;

private:
    bool red_ = true;
};

}  // namespace kv
