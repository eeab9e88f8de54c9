#include "content/audio/EngineClips.h"

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace kv {

namespace {

constexpr int kRate = 48000;  // one second: every partial below is a whole number of hertz, so the loop has no seam

struct Partial {
    int hertz;
    float amplitude;
};

// One cycle of a sine over the whole second: a whole-hertz partial at sample i is entry
// (hertz * i) mod kRate, exact, where summing sines of growing arguments is slow and drifts.
std::vector<float> SineCycle() {
    std::vector<float> cycle(kRate);
    for (int i = 0; i < kRate; ++i)
        cycle[static_cast<std::size_t>(i)] =
            static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / kRate));
    return cycle;
}

AudioClipPtr MakeLoop(const char* name, std::span<const Partial> partials, float firingDepth) {
    const std::vector<float> cycle = SineCycle();
    auto at = [&](long long phase) { return cycle[static_cast<std::size_t>(phase % kRate)]; };
    std::vector<float> samples(kRate);
    for (int i = 0; i < kRate; ++i) {
        float tone = 0.0f;
        for (const auto& p : partials) tone += p.amplitude * at(static_cast<long long>(p.hertz) * i);
        // Six cylinders at 600 rpm fire 30 times a second: the throb of an idling diesel
        // (a cosine: a quarter cycle ahead).
        float firing = 1.0f - firingDepth * 0.5f * (1.0f + at(30LL * i + kRate / 4));
        samples[static_cast<std::size_t>(i)] = tone * firing;
    }
    return AudioClip::Create(name, std::move(samples), 1, kRate);
}

}  // namespace

AudioClipPtr EngineLoopExterior() {
    static constexpr Partial kPartials[] = {{30, 0.30f}, {60, 0.22f}, {90, 0.12f}, {150, 0.07f}, {240, 0.04f}, {420, 0.02f}};
    // Made once: every truck built (the menu builds one per browse) shares the same samples.
    static const AudioClipPtr clip = MakeLoop("EngineExterior", kPartials, 0.5f);
    return clip;
}

AudioClipPtr EngineLoopInterior() {
    static constexpr Partial kPartials[] = {{30, 0.20f}, {60, 0.10f}, {90, 0.03f}};
    static const AudioClipPtr clip = MakeLoop("EngineInterior", kPartials, 0.3f);
    return clip;
}

}  // namespace kv
