/*
 * Finishes the mixer, exposed volumes and groups included, before registering it, as registering
 * moves the only pointer away.
 */
#include "content/audio/Mixers.h"

#include "platform/audio.h"

namespace kv {

void RegisterMixers() {
    auto mixer = std::make_shared<AudioMixer>("MasterMixer");
    mixer->ExposeMasterVolume("mainVolume");
    mixer->AddGroup("FX", nullptr, "fxVolume");
    mixer->AddGroup("Music", nullptr, "musicVolume");
    AudioMixer::Register(std::move(mixer));
}

}  // namespace kv
