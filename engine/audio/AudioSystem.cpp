/*
 * Turns each frame's unscaled time into a whole number of output frames, then moves the voices of
 * unpaused sources on by that many, adding them into one stereo block if the output takes samples.
 * EndFrame passes the count to Mix, which calls Render for each voice and drops those that report
 * their end. Sources and listeners are held as Refs that can turn null when their object goes, so
 * the lists are pruned as they are used. The system joins the current engine in its constructor,
 * so an engine must exist first.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioRecorder.h"
#include "engine/audio/null/NullAudioOutput.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

using Voice = AudioSource::Voice;

// Advances one voice by `frames` output frames, adding it into `out` (null: only advance).
// Returns false once the voice has ended.
bool Render(Voice& v, double step, int frames, float left, float right, float* out) {
    const AudioClip& clip = *v.clip;
    const double length = clip.samples();
    if (length <= 0) return false;
    // With nothing to write, one addition replaces the loop. The wrap and end rules match those
    // below, so a silent voice still ends on time.
    if (!out) {
        v.position += step * frames;
        if (v.position < length) return true;
        if (!v.loop) return false;
        v.position = std::fmod(v.position, length);
        return true;
    }
    const auto data = clip.data();
    const int ch = clip.channels();
    const auto frameCount = static_cast<std::size_t>(length);
    for (int i = 0; i < frames; ++i) {
        if (v.position >= length) {
            if (!v.loop) return false;
            // Keeping the overshoot keeps a loop in time: with 100 frames, 103.5 wraps to 3.5. It
            // also copes with a step longer than the clip.
            v.position = std::fmod(v.position, length);
        }
        auto i0 = static_cast<std::size_t>(v.position);
        // The frame to blend towards: position 2.5 mixes frames 2 and 3 equally. On the last frame
        // a looping voice blends into frame 0 and any other holds, so no read passes the end.
        std::size_t i1 = i0 + 1 < frameCount ? i0 + 1 : (v.loop ? 0 : i0);
        auto t = static_cast<float>(v.position - static_cast<double>(i0));
        auto at = [&](std::size_t frame, int c) { return data[frame * static_cast<std::size_t>(ch) + static_cast<std::size_t>(c)]; };
        float l = at(i0, 0) + (at(i1, 0) - at(i0, 0)) * t;
        // Mono feeds both sides; channels beyond the second are not mixed.
        float r = ch > 1 ? at(i0, 1) + (at(i1, 1) - at(i0, 1)) * t : l;
        out[2 * i] += l * left;
        out[2 * i + 1] += r * right;
        v.position += step;
    }
    return v.position < length || v.loop;
}

}  // namespace

AudioSystem::AudioSystem() : output_(std::make_unique<NullAudioOutput>()) { Engine::Current().AddSystem(this); }
AudioSystem::~AudioSystem() {
    // ~Engine clears the current engine before its services are destroyed, and Current() would
    // abort then.
    if (Engine::Exists()) Engine::Current().RemoveSystem(this);
}

void AudioSystem::SetOutput(std::unique_ptr<AudioOutput> output) {
    output_ = output ? std::move(output) : std::make_unique<NullAudioOutput>();
    // The carried fraction was counted at the old output's rate.
    pendingFrames_ = 0.0;
}

void AudioSystem::AddSource(AudioSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.emplace_back(source);
}
void AudioSystem::RemoveSource(AudioSource* source) {
    std::erase_if(sources_, [&](const Ref<AudioSource>& s) { return s == nullptr || s == source; });
}
void AudioSystem::AddListener(AudioListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.emplace_back(listener);
}
void AudioSystem::RemoveListener(AudioListener* listener) {
    std::erase_if(listeners_, [&](const Ref<AudioListener>& l) { return l == nullptr || l == listener; });
}
AudioListener* AudioSystem::listener() {
    std::erase_if(listeners_, [](const Ref<AudioListener>& l) { return l == nullptr; });
    return listeners_.empty() ? nullptr : listeners_.front().get();
}

void AudioSystem::Record(const PlayedSound& sound) {
    // Recorders are bare pointers, so each must be detached before it is destroyed.
    for (AudioRecorder* r : recorders_) r->played.push_back(sound);
}

void AudioSystem::Mix(int frames) {
    if (frames <= 0) return;
    const bool pcm = output_->wantsSamples();
    const double rate = output_->sampleRate();
    if (pcm) block_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    std::erase_if(sources_, [](const Ref<AudioSource>& s) { return s == nullptr; });
    // A copy, as a source may be removed while we go; its room is kept for the next frame.
    std::vector<Ref<AudioSource>> sources = std::move(mixing_);
    sources.assign(sources_.begin(), sources_.end());
    for (const Ref<AudioSource>& ref : sources) {
        AudioSource* s = ref.get();
        if (!s || s->paused_) continue;
        float gain = 0.0f, left = 0.0f, right = 0.0f;
        if (pcm) {
            gain = s->EffectiveGain();
            float pan = s->Pan();
            // Panning only lowers the far side: a pan of 0.5 gives left 0.5 and right 1, and the
            // centre leaves both at full gain.
            left = gain * std::min(1.0f, 1.0f - pan);
            right = gain * std::min(1.0f, 1.0f + pan);
        }
        float* out = pcm && gain > 0.0f ? block_.data() : nullptr;
        // Clip frames per output frame: a 24000 Hz clip at pitch 1 on a 48000 Hz output moves 0.5
        // each time.
        auto stepOf = [&](const Voice& v) { return s->pitch() * v.clip->frequency() / rate; };
        if (s->main_) {
            // Its clip and loop flag are plain fields: a new clip ends what played, as it would on
            // a real source, and the loop flag counts from now on.
            Voice& main = *s->main_;
            main.loop = s->loop;
            if (main.clip != s->clip || !Render(main, stepOf(main), frames, left, right, out)) s->main_.reset();
        }
        std::erase_if(s->voices_, [&](Voice& v) {
            return !Render(v, stepOf(v), frames, left * v.volumeScale, right * v.volumeScale, out);
        });
    }
    sources.clear();
    mixing_ = std::move(sources);
    if (pcm) {
        // Voices add up beyond full scale, so the limit is applied to the finished sum, not to
        // each voice.
        for (float& x : block_) x = std::clamp(x, -1.0f, 1.0f);
        output_->Submit(block_);
    }
}

void AudioSystem::EndFrame() {
    pendingFrames_ += Time::unscaledDeltaTime() * output_->sampleRate();
    auto frames = static_cast<int>(pendingFrames_);
    // The fraction is carried so that playback does not drift: 484.8 frames mix 484 and leave 0.8,
    // and the next 484.8 then makes 485.6 and mixes 485.
    pendingFrames_ -= frames;
    Mix(frames);
}

}  // namespace kv
