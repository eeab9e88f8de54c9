/*
 * Holds what a source is playing and works out how loud and on which side it is heard. Play fills
 * the single main voice, PlayOneShot adds voices beside it, and both kinds share the source's
 * volume, pitch and pause flag. Being enabled registers the source with the engine's AudioSystem,
 * which advances and mixes voices at the end of the frame; being disabled drops the voices and the
 * registration. Starts and stops are also reported to the system for its recorders.
 */
#include "engine/audio/AudioRecorder.h"
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
AudioSystem& System() { return AudioSystem::Of(Engine::Current()); }
}  // namespace

void AudioSource::SetVolume(float volume) {
    // NaN is refused first because std::clamp compares false with it and would let it through.
    if (std::isnan(volume)) {
        Log::Warning("[AudioSource] {}: volume NaN refused", name());
        return;
    }
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetPitch(float pitch) {
    if (std::isnan(pitch)) {
        Log::Warning("[AudioSource] {}: pitch NaN refused", name());
        return;
    }
    pitch_ = std::clamp(pitch, 0.0f, kMaxPitch);
}

void AudioSource::SetOutput(std::shared_ptr<AudioMixer> mixer, AudioMixerGroup* group) {
    // A null group passes with or without a mixer; a group needs its own mixer alongside it.
    if (group && (!mixer || group->mixer() != mixer.get())) {
        Log::Warning("[AudioSource] {}: group '{}' is not in the mixer given; output unchanged", name(), group->name());
        return;
    }
    outputMixer = std::move(mixer);
    outputAudioMixerGroup = group;
}

void AudioSource::Record(const char* what, const AudioClipPtr& c, float volumeScale) {
    System().Record({gameObject()->Path(), c ? c->name() : std::string(), what, volume_ * volumeScale, pitch_,
                     Time::time()});
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("[AudioSource] {}: cannot play a source that is disabled or inactive", gameObject()->Path());
        return;
    }
    // Unpauses even when there is no clip, so paused one-shots resume as well.
    paused_ = false;
    if (!clip) return;  // a source with nothing to play stays silent
    main_ = Voice{clip, 0.0, 1.0f, loop};
    Record("Play", clip, 1.0f);
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) {
        Log::Warning("[AudioSource] {}: cannot play a source that is disabled or inactive", gameObject()->Path());
        return;
    }
    if (!oneShot) {
        Log::Warning("[AudioSource] {}: PlayOneShot without a clip", gameObject()->Path());
        return;
    }
    // Must come before the max, which would turn NaN into 0 and make the sound silent. Scales
    // above 1 are kept.
    if (std::isnan(volumeScale)) volumeScale = 1.0f;
    volumeScale = std::max(0.0f, volumeScale);
    voices_.push_back({oneShot, 0.0, volumeScale, false});
    Record("PlayOneShot", oneShot, volumeScale);
}

void AudioSource::Stop() {
    main_.reset();
    voices_.clear();
    paused_ = false;
    // Recorded even if nothing was playing; OnDisable clears the same state without a record.
    Record("Stop", nullptr, 1.0f);
}

void AudioSource::Pause() { paused_ = true; }
void AudioSource::UnPause() { paused_ = false; }

bool AudioSource::isPlaying() const { return !paused_ && (main_.has_value() || !voices_.empty()); }

float AudioSource::time() const {
    return main_ ? static_cast<float>(main_->position / main_->clip->frequency()) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (!main_ || std::isnan(seconds)) return;
    double frames = static_cast<double>(seconds) * main_->clip->frequency();
    // Stops at the last frame: a 48000-frame clip allows up to 47999. The inner max keeps the
    // upper bound from going below zero for an empty clip, as std::clamp requires.
    main_->position = std::clamp(frames, 0.0, std::max(0.0, static_cast<double>(main_->clip->samples()) - 1.0));
}

float AudioSource::EffectiveGain() const {
    if (mute) return 0.0f;
    float gain = volume_;
    if (outputAudioMixerGroup) gain *= outputAudioMixerGroup->EffectiveGain();
    AudioListener* listener = spatialBlend > 0.0f ? AudioListener::current() : nullptr;
    if (!listener) return gain;
    // Inverse-distance rolloff between the two distances; full volume inside the nearer one.
    float d = Vector3::Distance(transform()->position(), listener->transform()->position());
    // The floor avoids dividing zero by zero at the listener's position, and the max below keeps
    // the clamp's bounds in order.
    float nearest = std::max(minDistance, 1e-3f);
    float clamped = std::clamp(d, nearest, std::max(nearest, maxDistance));
    float attenuation = nearest / clamped;
    float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    // With minDistance 1, a source 4 away has attenuation 0.25; at blend 0.5 the factor is 0.625.
    // Past maxDistance the gain stops falling but does not reach zero.
    return gain * (1.0f + (attenuation - 1.0f) * blend);
}

float AudioSource::Pan() const {
    AudioListener* listener = spatialBlend > 0.0f ? AudioListener::current() : nullptr;
    if (!listener) return 0.0f;
    // In the listener's own space, height is ignored: x 3 and z 4 give 3 / 5 = 0.6, halved to 0.3
    // at blend 0.5.
    Vector3 local = listener->transform()->InverseTransformPoint(transform()->position());
    float flat = std::sqrt(local.x * local.x + local.z * local.z);
    // Straight above, below or at the listener there is no side to choose, so the sound stays
    // centred.
    if (flat < 1e-4f) return 0.0f;
    return std::clamp(local.x / flat, -1.0f, 1.0f) * std::clamp(spatialBlend, 0.0f, 1.0f);
}

void AudioSource::OnEnable() {
    System().AddSource(this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    main_.reset();
    voices_.clear();
    paused_ = false;
    System().RemoveSource(this);
}

void AudioSource::Inspect(Inspector& inspector) {
    inspector.Field("clip", clip ? std::string_view(clip->name()) : std::string_view());
    inspector.Field("playing", isPlaying());
    InspectFields(inspector, *this, inspected);
    inspector.Field("time", time());
    inspector.Field("oneShots", static_cast<int>(voices_.size()));
    inspector.Bind("Play", this, &AudioSource::Play);
    inspector.Bind("Stop", this, &AudioSource::Stop);
}

}  // namespace kv
