/*
 * Synthesises sound effects by arithmetic and registers them as audio clips.
 * RegisterGeneratedSounds calls one generator per clip; the generator fills a vector of float
 * samples at kGeneratedRate, scales it with Normalise and hands it to Clip. Normalising comes last
 * because summed harmonics, chords and noise can go past 1. Generators share no changing state,
 * since phases and Noise objects are local to each call, so a clip's samples don't depend on the
 * order of registration.
 */
#include "content/generated/GeneratedAssets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace kv {

namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// The cast drops any fraction of a frame, so a clip can be slightly shorter than asked.
int Frames(float seconds) { return static_cast<int>(seconds * static_cast<float>(kGeneratedRate)); }

// A fixed-seed noise source, so every run makes the same bytes.
class Noise {
public:
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        // The top 24 bits convert to float exactly; dividing by 2^24 gives 0 up to but not
        // including 1, which is then stretched to -1 .. 1. The low bits of such a generator are
        // its least random, so they are shifted out.
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }

private:
    uint32_t state_ = 12345u;
};

// Attack and release ramps so that no clip starts or ends with a click.
float Envelope(int i, int count, float attack, float release) {
    float t = static_cast<float>(i) / static_cast<float>(kGeneratedRate);
    float end = static_cast<float>(count - i) / static_cast<float>(kGeneratedRate);
    // The smallest of the three wins, so a sound shorter than attack plus release never reaches
    // full level. Sample 0 is exactly zero and the last is one frame short of it. Both ramp times
    // must be above zero, as they are divisors.
    return std::min({1.0f, t / attack, end / release});
}

// A brassy tone: the first five harmonics of a pulse-like wave.
float Brass(float phase) {
    float v = 0.0f;
    for (int h = 1; h <= 5; ++h) v += std::sin(phase * static_cast<float>(h)) / static_cast<float>(h);
    return v * 0.5f;
}

void Normalise(std::vector<float>& samples, float peak) {
    // The tiny floor keeps the division below defined for silent or empty input, which stays as it
    // is.
    float top = 1e-6f;
    for (float s : samples) top = std::max(top, std::fabs(s));
    for (float& s : samples) s *= peak / top;
}

AudioClipPtr Clip(std::string name, std::vector<float> samples) {
    // The samples hold one value per frame, hence the single channel.
    return AudioClip::Create(std::move(name), std::move(samples), 1, kGeneratedRate);
}

/// Notes played one after another, each a chord of its tones.
struct Note {
    std::vector<float> tones;  ///< Hz
    float seconds;
};

AudioClipPtr Horn(std::string name, const std::vector<Note>& tune) {
    // One period of the tone in a table: five sines a sample per tone would be slow to make.
    constexpr int kTable = 2048;
    std::vector<float> table(kTable);
    for (int i = 0; i < kTable; ++i) table[static_cast<std::size_t>(i)] = Brass(kTau * static_cast<float>(i) / kTable);
    auto brass = [&](float phase) {
        // Takes the table entry at or below the phase, without interpolation; the clamp keeps
        // rounding from indexing past the end.
        float at = std::fmod(phase / kTau, 1.0f) * kTable;
        return table[static_cast<std::size_t>(std::clamp(static_cast<int>(at), 0, kTable - 1))];
    };
    std::vector<float> out;
    for (const Note& note : tune) {
        int count = Frames(note.seconds);
        // Each tone keeps its own running phase, which restarts at zero for every note. The
        // envelope has faded the previous note by then, so the restart makes no click.
        std::vector<float> phase(note.tones.size(), 0.0f);
        for (int i = 0; i < count; ++i) {
            float v = 0.0f;
            for (std::size_t k = 0; k < note.tones.size(); ++k) {
                // Wrapping at a full turn keeps the phase small, so float precision doesn't fade
                // over a long note.
                phase[k] = std::fmod(phase[k] + kTau * note.tones[k] / static_cast<float>(kGeneratedRate), kTau);
                v += brass(phase[k]);
            }
            out.push_back(v * Envelope(i, count, 0.02f, 0.04f));
        }
    }
    // One scale covers the whole tune, so notes keep their relative levels: a single tone before a
    // three-tone chord stays quieter than the chord.
    Normalise(out, 0.8f);
    return Clip(std::move(name), std::move(out));
}

/// A siren: the pitch swings between `low` and `high`, `sweeps` times a second.
AudioClipPtr Siren(std::string name, float low, float high, float sweeps, float seconds, bool square) {
    int count = Frames(seconds);
    std::vector<float> out(static_cast<std::size_t>(count));
    float phase = 0.0f;
    for (int i = 0; i < count; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(kGeneratedRate);
        // The square form holds `low` for the first half of each sweep and `high` for the second:
        // at 1.25 sweeps a second, 0.4 s each. The cosine form starts at `low`, peaks mid-sweep
        // and returns.
        float swing = square ? (std::fmod(t * sweeps, 1.0f) < 0.5f ? 0.0f : 1.0f)
                             : 0.5f - 0.5f * std::cos(kTau * sweeps * t);
        // Adding up the phase step by step keeps the wave continuous while the pitch moves;
        // computing it as frequency times time would make it jump.
        phase += kTau * (low + (high - low) * swing) / static_cast<float>(kGeneratedRate);
        out[static_cast<std::size_t>(i)] = (std::sin(phase) + 0.3f * std::sin(3.0f * phase)) * Envelope(i, count, 0.05f, 0.1f);
    }
    Normalise(out, 0.8f);
    return Clip(std::move(name), std::move(out));
}

/// One second of engine: firing pulses and their harmonics, whole cycles so that it loops.
AudioClipPtr EngineLoop(std::string name, int harmonics, float rumble) {
    // Exactly one second, so any whole number of hertz completes whole cycles. No Envelope is
    // applied, as its ramps would be heard as a dip at every repeat.
    int count = kGeneratedRate;
    std::vector<float> out(static_cast<std::size_t>(count));
    // One firing period in a table, read at 32 periods a second: whole periods, so it loops.
    constexpr int kTable = 1024;
    std::vector<float> period(kTable);
    for (int i = 0; i < kTable; ++i)
        for (int h = 1; h <= harmonics; ++h)
            period[static_cast<std::size_t>(i)] +=
                std::sin(kTau * static_cast<float>(h * i) / kTable) / static_cast<float>(h);
    Noise noise;
    float smooth = 0.0f;
    for (int i = 0; i < count; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(kGeneratedRate);
        float v = period[static_cast<std::size_t>(static_cast<int>(std::fmod(32.0f * t, 1.0f) * kTable) % kTable)];
        // Swings the level between 0.4 and 1.0 at 8 Hz, one swell for every four firing periods.
        v *= 0.7f + 0.3f * std::sin(kTau * 8.0f * t);  // the firing order's throb
        // A one-pole low-pass: each sample moves 5% of the way to the new noise value, leaving a
        // dull rumble. The share is per sample, so changing the rate changes the tone.
        smooth += (noise.Next() - smooth) * 0.05f;
        out[static_cast<std::size_t>(i)] = v + rumble * smooth;
    }
    Normalise(out, 0.6f);
    return Clip(std::move(name), std::move(out));
}

AudioClipPtr Tick(std::string name, float hz, float seconds, int ticks, float gap) {
    std::vector<float> out;
    Noise noise;
    for (int k = 0; k < ticks; ++k) {
        int count = Frames(seconds);
        for (int i = 0; i < count; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(kGeneratedRate);
            // The time constant is a quarter of the tick, so it has decayed to about 2% (e^-4) at
            // the end.
            float decay = std::exp(-t / (seconds * 0.25f));
            out.push_back((std::sin(kTau * hz * t) * 0.7f + noise.Next() * 0.3f) * decay * Envelope(i, count, 0.001f, 0.002f));
        }
        // Silence goes between ticks only, not after the last: two 0.03 s ticks with a 0.12 s gap
        // make 0.18 s.
        if (k + 1 < ticks) out.insert(out.end(), static_cast<std::size_t>(Frames(gap)), 0.0f);
    }
    Normalise(out, 0.7f);
    return Clip(std::move(name), std::move(out));
}

AudioClipPtr Beep(std::string name, float hz, float on, float off) {
    int count = Frames(on);
    std::vector<float> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out[static_cast<std::size_t>(i)] =
            std::sin(kTau * hz * static_cast<float>(i) / static_cast<float>(kGeneratedRate)) * Envelope(i, count, 0.01f, 0.01f);
    // The pause belongs to the clip, so playing it in a loop gives the beat: 0.5 s on and 0.1 s
    // off repeat every 0.6 s.
    out.insert(out.end(), static_cast<std::size_t>(Frames(off)), 0.0f);
    Normalise(out, 0.7f);
    return Clip(std::move(name), std::move(out));
}

/// Filtered noise: an air brake's hiss, a wiper's swish.
AudioClipPtr Hiss(std::string name, float seconds, float smoothing, float swishes) {
    int count = Frames(seconds);
    std::vector<float> out(static_cast<std::size_t>(count));
    Noise noise;
    float v = 0.0f;
    for (int i = 0; i < count; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(kGeneratedRate);
        v += (noise.Next() - v) * smoothing;
        // Above zero, `swishes` is the number of equal swells across the clip: 2 over 1.2 s falls
        // silent at 0, 0.6 and 1.2 s. At zero the noise bursts and dies away instead.
        float shape = swishes > 0.0f ? std::fabs(std::sin(std::numbers::pi_v<float> * swishes * t / seconds))
                                     : std::exp(-t / (seconds * 0.4f));
        out[static_cast<std::size_t>(i)] = v * shape * Envelope(i, count, 0.01f, 0.05f);
    }
    Normalise(out, 0.6f);
    return Clip(std::move(name), std::move(out));
}

}  // namespace

void RegisterGeneratedSounds() {
    Resources::Add<AudioClip>("Sirene", "Wail", Siren("Wail", 650.0f, 1450.0f, 0.5f, 2.0f, false));
    Resources::Add<AudioClip>("Sirene", "Yelp", Siren("Yelp", 700.0f, 1500.0f, 4.0f, 1.5f, false));
    Resources::Add<AudioClip>("Sirene", "HiLo", Siren("HiLo", 660.0f, 880.0f, 1.25f, 1.6f, true));

    // Three-tone horns: a rising triad, a falling call, a triad with a held top.
    const float c = 523.3f, e = 659.3f, g = 784.0f, a = 880.0f, d = 587.3f, hiC = 1046.5f;
    // Each inner pair is a note's tones and its seconds, so this tune lasts 0.25 + 0.25 + 0.5 = 1
    // s.
    Resources::Add<AudioClip>("V3", "TeloletV3_1", Horn("TeloletV3_1", {{{c}, 0.25f}, {{e}, 0.25f}, {{g}, 0.5f}}));
    Resources::Add<AudioClip>("V3", "TeloletV3_2", Horn("TeloletV3_2", {{{g}, 0.2f}, {{e}, 0.2f}, {{c}, 0.2f}, {{c, e, g}, 0.6f}}));
    Resources::Add<AudioClip>("V3", "TeloletV3_3", Horn("TeloletV3_3", {{{c, e}, 0.3f}, {{e, g}, 0.3f}, {{c, e, g}, 0.7f}}));
    // Four-tone horns: runs and chords over four notes.
    Resources::Add<AudioClip>("V4", "TeloletV4_1", Horn("TeloletV4_1", {{{c}, 0.18f}, {{e}, 0.18f}, {{g}, 0.18f}, {{hiC}, 0.5f}}));
    Resources::Add<AudioClip>("V4", "TeloletV4_2",
                              Horn("TeloletV4_2", {{{a}, 0.2f}, {{g}, 0.2f}, {{e}, 0.2f}, {{d}, 0.2f}, {{d, g, a, hiC}, 0.6f}}));
    Resources::Add<AudioClip>("V4", "TeloletV4_3",
                              Horn("TeloletV4_3", {{{c, g}, 0.25f}, {{d, a}, 0.25f}, {{e, hiC}, 0.25f}, {{c, e, g, hiC}, 0.6f}}));

    Resources::Add<AudioClip>("Sounds", "Horn", Horn("Horn", {{{d, a}, 0.6f}}));
    Resources::Add<AudioClip>("Sounds", "Click", Tick("Click", 2200.0f, 0.04f, 1, 0.0f));
    // Fewer harmonics and less rumble make the interior engine duller than the exterior one.
    Resources::Add<AudioClip>("Sounds", "EngineInterior", EngineLoop("EngineInterior", 3, 0.3f));
    Resources::Add<AudioClip>("Sounds", "EngineExterior", EngineLoop("EngineExterior", 8, 0.6f));
    Resources::Add<AudioClip>("Sounds", "TurnSignal", Tick("TurnSignal", 1400.0f, 0.03f, 2, 0.12f));
    Resources::Add<AudioClip>("Sounds", "ReverseBeep", Beep("ReverseBeep", 1050.0f, 0.5f, 0.1f));
    // A larger smoothing value lets more high frequencies through, so the brake is sharper than
    // the wiper.
    Resources::Add<AudioClip>("Sounds", "Brake", Hiss("Brake", 0.7f, 0.5f, 0.0f));
    Resources::Add<AudioClip>("Sounds", "Wiper", Hiss("Wiper", 1.2f, 0.08f, 2.0f));
}

}  // namespace kv
