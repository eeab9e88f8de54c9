// Sound costs per frame: mixing playing voices for a device, advancing them headless, and
// decoding a downloaded horn.
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "platform/audio.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace kv {
namespace {

// A device that takes the mix and drops it.
class DiscardingOutput final : public AudioOutput {
public:
    int sampleRate() const override { return 48000; }
    bool wantsSamples() const override { return true; }
    void Submit(std::span<const float> stereo) override { benchmark::DoNotOptimize(stereo.data()); }
};

AudioClipPtr Tone(int rate, int channels, float seconds) {
    std::vector<float> s(static_cast<std::size_t>(seconds * static_cast<float>(rate)) * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(static_cast<float>(i) * 0.05f);
    return AudioClip::Create("tone", std::move(s), channels, rate);
}

// One 60 fps frame of N looping 3D sources (44.1 kHz stereo clips, resampled, pitched).
void BM_MixFrame(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    const bool device = state.range(1) != 0;
    if (device) AudioSystem::Of(engine).SetOutput(std::make_unique<DiscardingOutput>());
    GameObject::Create("Ears")->AddComponent<AudioListener>();
    auto clip = Tone(44100, 2, 2.0f);
    for (int i = 0; i < state.range(0); ++i) {
        auto* go = GameObject::Create("Car");
        go->transform()->SetPosition({static_cast<float>(i % 10) * 5.0f, 0, static_cast<float>(i / 10) * 5.0f});
        auto* s = go->AddComponent<AudioSource>();
        s->clip = clip;
        s->loop = true;
        s->spatialBlend = 1.0f;
        s->SetPitch(0.8f + 0.01f * static_cast<float>(i % 40));
        s->Play();
    }
    auto& audio = AudioSystem::Of(engine);
    for (auto _ : state) audio.Mix(800);
    state.counters["voices"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_MixFrame)->Args({32, 1})->Args({128, 1})->Args({128, 0})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv
