#pragma once
// The SDL2 sound device: 48 kHz float stereo, fed from the main thread through SDL's queue (no
// callback of ours runs on SDL's audio thread). The queue is kept kLeadSeconds ahead with silence
// when it runs low (a frame's block is smaller than the device's period, and frames jitter), and
// when the device falls behind by more than kMaxQueuedSeconds a block is dropped rather than
// letting the sound lag ever further.
#include "engine/audio/AudioOutput.h"

#include <cstdint>
#include <memory>

namespace kv {

class Engine;

class SdlAudioOutput final : public AudioOutput {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr double kLeadSeconds = 0.05;
    static constexpr double kMaxQueuedSeconds = 0.2;

    /// Opens the default device; null, with a warning, when there is none.
    static std::unique_ptr<SdlAudioOutput> Open();
    /// Opens the device and makes it the engine's output; false (the null output stays) without one.
    static bool UseFor(Engine& engine);
    ~SdlAudioOutput() override;

    int sampleRate() const override { return kSampleRate; }
    bool wantsSamples() const override { return true; }
    void Submit(std::span<const float> stereo) override;

    uint64_t framesQueued() const { return framesQueued_; }
    uint64_t framesDropped() const { return framesDropped_; }
    uint64_t framesOfSilence() const { return framesOfSilence_; }

private:
    explicit SdlAudioOutput(uint32_t device) : device_(device) {}
    uint32_t device_;
    uint64_t framesQueued_ = 0;
    uint64_t framesDropped_ = 0;
    uint64_t framesOfSilence_ = 0;
};

}  // namespace kv
