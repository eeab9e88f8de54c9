#pragma once
// The per-engine side of sound: the enabled sources and listeners, the output, and the mix. At the
// end of every frame (docs/FrameOrder.md, step 10) each playing voice advances by the frame's
// unscaled time × its pitch, in whole output frames, and is mixed into a block for the output
// when the output wants samples. A voice that reaches the end of its clip stops there, or wraps
// when it loops.
#include "engine/audio/AudioOutput.h"
#include "engine/core/Engine.h"
#include "platform/audio.h"

#include <memory>
#include <vector>

namespace kv {

class AudioRecorder;
struct PlayedSound;

class AudioSystem final : public EngineService, public EngineSystem {
public:
    AudioSystem();
    ~AudioSystem() override;

    static AudioSystem& Of(Engine& engine) { return engine.Service<AudioSystem>(); }

    /// Null goes back to the headless output.
    void SetOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput& output() { return *output_; }

    void AddSource(AudioSource* source);
    void RemoveSource(AudioSource* source);
    void AddListener(AudioListener* listener);
    void RemoveListener(AudioListener* listener);
    AudioListener* listener();

    std::vector<std::shared_ptr<AudioMixer>>& mixers() { return mixers_; }

    void Attach(AudioRecorder* recorder) { recorders_.push_back(recorder); }
    void Detach(AudioRecorder* recorder) { std::erase(recorders_, recorder); }
    void Record(const PlayedSound& sound);

    /// Advances and mixes `frames` output frames: what EndFrame does with the frame's time.
    void Mix(int frames);
    SystemSlot slot() const override { return SystemSlot::Audio; }
    void EndFrame() override;

private:
    std::unique_ptr<AudioOutput> output_;
    std::vector<std::shared_ptr<AudioMixer>> mixers_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Ref<AudioSource>> mixing_;  // Mix's copy of sources_, kept for its room
    std::vector<Ref<AudioListener>> listeners_;
    std::vector<AudioRecorder*> recorders_;
    std::vector<float> block_;
    double pendingFrames_ = 0.0;  // output frames owed, carried between frames
};

}  // namespace kv
