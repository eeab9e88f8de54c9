/*
 * Keeps volumes in decibels on a tree of groups and turns them into linear gain when asked.
 * Settings arrive through SetFloat by the name of an exposed parameter, and sound sources read
 * EffectiveGain, which multiplies the gains from a group up to its topmost ancestor. Mixers are
 * registered by name with the current engine's audio system.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

namespace kv {

void AudioMixer::Register(std::shared_ptr<AudioMixer> mixer) {
    if (!mixer) return;
    auto& all = AudioSystem::Of(Engine::Current()).mixers();
    // A mixer of the same name is replaced, so Find has one answer per name.
    std::erase_if(all, [&](const auto& m) { return m->name() == mixer->name(); });
    all.push_back(std::move(mixer));
}

std::shared_ptr<AudioMixer> AudioMixer::Find(std::string_view name) {
    for (const auto& m : AudioSystem::Of(Engine::Current()).mixers())
        if (m->name() == name) return m;
    return nullptr;
}

float AudioMixerGroup::EffectiveGain() const {
    float gain = 1.0f;
    // Multiplying gains equals adding decibels: two levels at -6 dB give about 0.25. One group at
    // the floor silences everything beneath it.
    for (const AudioMixerGroup* g = this; g; g = g->parent_) gain *= AudioMixer::DbToGain(g->volumeDb_);
    return gain;
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
    auto master = std::make_unique<AudioMixerGroup>();
    master->name_ = "Master";
    master->mixer_ = this;
    groups_.push_back(std::move(master));
}

AudioMixerGroup* AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent, std::string volumeParameter) {
    auto g = std::make_unique<AudioMixerGroup>();
    g->name_ = std::move(name);
    // A missing parent, or one from another mixer, becomes the master, so a chain of parents stays
    // within one mixer.
    g->parent_ = parent && parent->mixer_ == this ? parent : master();
    g->mixer_ = this;
    g->parameter_ = std::move(volumeParameter);
    groups_.push_back(std::move(g));
    return groups_.back().get();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : groups_)
        if (g->name_ == name) return g.get();
    return nullptr;
}

void AudioMixer::ExposeMasterVolume(std::string parameter) { master()->parameter_ = std::move(parameter); }

AudioMixerGroup* AudioMixer::ByParameter(std::string_view parameter) const {
    // Groups without an exposed volume have an empty parameter, which an empty lookup would
    // otherwise match.
    if (parameter.empty()) return nullptr;
    for (const auto& g : groups_)
        if (g->parameter_ == parameter) return g.get();
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float valueDb) {
    AudioMixerGroup* g = ByParameter(parameter);
    if (!g) {
        Log::Warning("[AudioMixer] {}: no exposed parameter '{}'", name_, parameter);
        return false;
    }
    // Must come before the clamp, which lets NaN through because comparisons with it are false.
    if (std::isnan(valueDb)) {
        Log::Warning("[AudioMixer] {}: '{}' = NaN refused; kept {} dB", name_, parameter, g->volumeDb_);
        return false;
    }
    // 20 × log10(0) is -infinity: that is silence, as is everything below the floor.
    g->volumeDb_ = std::clamp(valueDb, kMinDb, kMaxDb);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& valueDb) const {
    AudioMixerGroup* g = ByParameter(parameter);
    // Fails without a warning and leaves the caller's value untouched.
    if (!g) return false;
    valueDb = g->volumeDb_;
    return true;
}

// The floor gives exactly 0 rather than a tiny gain; above it, -20 dB gives 0.1 and 0 dB gives 1.
float AudioMixer::DbToGain(float db) { return db <= kMinDb ? 0.0f : std::pow(10.0f, db / 20.0f); }

}  // namespace kv
