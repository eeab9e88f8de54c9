/*
 * Computes three short mono clips sample by sample and puts them in the resource folders.
 * RegisterUiSounds pairs each path with its synthesiser, and Register calls that function only
 * when the path is still empty. The clips use fixed formulas and a fixed noise seed.
 */
#include "content/audio/UiSounds.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace kv {

namespace {
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

/// Deterministic noise in -1..1 (a 32-bit LCG), so the clips are the same on every run.
class UiNoise {
public:
    // The low 8 bits, the least random of such a generator, are dropped. The remaining 24 fit a
    // float exactly: 0 to 16777215 divided by 8388608 is 0 to just under 2, then shifted down by
    // 1.
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    uint32_t state_ = 0x6b657374u;
};

// Equal temperament: 12 semitones double the frequency, so -12 gives 220 Hz and -9 about 261.6 Hz,
// middle C.
float NoteHz(int semitonesFromA4) { return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f); }

// The path must contain a slash: the part before the last one becomes the folder, the rest the
// name. If `make` returns null, nothing is registered.
void Register(const char* path, AudioClipPtr (*make)()) {
    if (Resources::Load<AudioClip>(path)) return;  // a recorded clip takes precedence
    std::string p = path;
    auto slash = p.rfind('/');
    if (auto clip = make()) Resources::Add<AudioClip>(p.substr(0, slash), p.substr(slash + 1), std::move(clip));
}
}  // namespace

AudioClipPtr SynthesiseClick() {
    constexpr int kRate = 48000;
    // 1920 samples. The tone has decayed to e^-5, under 1% of its level, by the end, so the cut is
    // not heard as a second click.
    constexpr int kFrames = kRate * 40 / 1000;
    std::vector<float> pcm(kFrames);
    UiNoise noise;
    for (int i = 0; i < kFrames; ++i) {
        float t = static_cast<float>(i) / kRate;
        float tone = std::sin(kTwoPi * 2400.0f * t) * std::exp(-t / 0.008f);
        float burst = noise.Next() * std::exp(-t / 0.002f);
        pcm[static_cast<std::size_t>(i)] = 0.6f * tone + 0.3f * burst;
    }
    return AudioClip::Create("Click", std::move(pcm), 1, kRate);
}

AudioClipPtr SynthesiseMenuMusic() {
    constexpr int kRate = 22050;
    constexpr float kNote = 0.25f;  // seconds per arpeggio step: four chords of four steps
    // Semitones from A4 of each chord's three notes: C major, G major, A minor, F major.
    constexpr int kChords[4][3] = {{-9, -5, -2}, {-14, -10, -7}, {-12, -9, -5}, {-16, -12, -9}};
    // Up and back down the chord: root, third, fifth, third.
    constexpr int kSteps[4] = {0, 1, 2, 1};
    // 5512.5 truncates to 5512, so the whole loop is 88192 samples, just under four seconds.
    constexpr int kStepFrames = static_cast<int>(kRate * kNote);
    std::vector<float> pcm(static_cast<std::size_t>(kStepFrames) * 16);
    for (int chord = 0; chord < 4; ++chord)
        for (int step = 0; step < 4; ++step) {
            float melody = NoteHz(kChords[chord][kSteps[step]]);
            float bass = NoteHz(kChords[chord][0] - 12);
            // Chord 1, step 2 starts at (4 + 2) * 5512 = 33072.
            std::size_t start = static_cast<std::size_t>((chord * 4 + step) * kStepFrames);
            for (int i = 0; i < kStepFrames; ++i) {
                float t = static_cast<float>(i) / kRate;
                // Each note dies away inside its own step, so the end meets the start cleanly.
                float fade = std::exp(-t / 0.08f) * (1.0f - static_cast<float>(i) / kStepFrames);
                float tone = std::sin(kTwoPi * melody * t) + 0.3f * std::sin(kTwoPi * 2.0f * melody * t);
                // The bass gets only the linear fade, so it carries on under the melody note, yet
                // still reaches almost zero before the next step restarts its phase.
                float low = std::sin(kTwoPi * bass * t) * (1.0f - static_cast<float>(i) / kStepFrames);
                pcm[start + static_cast<std::size_t>(i)] = 0.25f * tone * fade + 0.15f * low;
            }
        }
    return AudioClip::Create("MenuMusic", std::move(pcm), 1, kRate);
}

AudioClipPtr SynthesiseFxSample() {
    constexpr int kRate = 22050;
    constexpr int kBeep = kRate / 5;
    // A full second of zeros, of which only the first fifth is overwritten: a 0.2 s beep followed
    // by 0.8 s of silence.
    std::vector<float> pcm(kRate, 0.0f);
    for (int i = 0; i < kBeep; ++i) {
        float t = static_cast<float>(i) / kRate;
        // Ramps over 10 ms at both ends, using the nearer end's distance, so the beep neither
        // starts nor stops with a click. At 5 ms the factor is 0.5.
        float edge = std::min(1.0f, std::min(t, static_cast<float>(kBeep - i) / kRate) / 0.01f);
        float tone = std::sin(kTwoPi * 330.0f * t) + 0.5f * std::sin(kTwoPi * 415.0f * t);
        pcm[static_cast<std::size_t>(i)] = 0.3f * tone * edge;
    }
    return AudioClip::Create("FxSample", std::move(pcm), 1, kRate);
}

void RegisterUiSounds() {
    Register(kClickSound, SynthesiseClick);
    Register(kMenuMusic, SynthesiseMenuMusic);
    Register(kFxSample, SynthesiseFxSample);
}

}  // namespace kv
