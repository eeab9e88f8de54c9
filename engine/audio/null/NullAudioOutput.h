#pragma once
// The headless output: takes no samples. Playback positions still advance with the frame time,
// so isPlaying and the ends of clips behave as with a device.
#include "engine/audio/AudioOutput.h"

namespace kv {

class NullAudioOutput final : public AudioOutput {
public:
    static constexpr int kSampleRate = 48000;
    int sampleRate() const override { return kSampleRate; }
    bool wantsSamples() const override { return false; }
    void Submit(std::span<const float>) override {}
};

}  // namespace kv
