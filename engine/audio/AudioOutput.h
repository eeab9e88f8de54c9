#pragma once
// Where the mixed sound goes: a device, or nowhere (headless). The audio system mixes on the main
// thread once per frame and hands the block over; an output that does not want samples is
// spared the mixing, while playback still advances the same way.
#include <span>

namespace kv {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    /// Frames per second of the blocks it takes.
    virtual int sampleRate() const = 0;
    virtual bool wantsSamples() const = 0;
    /// One frame's interleaved stereo samples in -1..1.
    virtual void Submit(std::span<const float> stereo) = 0;
};

}  // namespace kv
