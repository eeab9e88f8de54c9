#include "content/audio/EngineClips.h"

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace kv {

namespace {

constexpr int kRate = 48000;  // one second: every partial below is a whole number of hertz, so the loop has no seam

struct Partial {
    float hertz;
    float amplitude;
};

AudioClipPtr MakeLoop(const char* name, std::span<const Partial> partials, float firingDepth) {
    std::vector<float> samples(kRate);
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    for (int i = 0; i < kRate; ++i) {
        float t = static_cast<float>(i) / kRate;
        float tone = 0.0f;
        for (const auto& p : partials) tone += p.amplitude * std::sin(kTwoPi * p.hertz * t);
        // Six cylinders at 600 rpm fire 30 times a second: the throb of an idling diesel.
        float firing = 1.0f - firingDepth * 0.5f * (1.0f + std::cos(kTwoPi * 30.0f * t));
        samples[static_cast<std::size_t>(i)] = tone * firing;
    }
    return AudioClip::Create(name, std::move(samples), 1, kRate);
}

}  // namespace

AudioClipPtr EngineLoopExterior() {
    static constexpr Partial kPartials[] = {{30, 0.30f}, {60, 0.22f}, {90, 0.12f}, {150, 0.07f}, {240, 0.04f}, {420, 0.02f}};
    return MakeLoop("EngineExterior", kPartials, 0.5f);
}

AudioClipPtr EngineLoopInterior() {
    static constexpr Partial kPartials[] = {{30, 0.20f}, {60, 0.10f}, {90, 0.03f}};
    return MakeLoop("EngineInterior", kPartials, 0.3f);
}

}  // namespace kv
