/*
 * Enabled listeners add themselves to the current engine's audio system and leave it when
 * disabled; the system decides which one is current.
 */
#include "engine/audio/AudioSystem.h"

namespace kv {

AudioListener* AudioListener::current() { return AudioSystem::Of(Engine::Current()).listener(); }

void AudioListener::OnEnable() { AudioSystem::Of(Engine::Current()).AddListener(this); }
void AudioListener::OnDisable() { AudioSystem::Of(Engine::Current()).RemoveListener(this); }

void AudioListener::Inspect(Inspector& inspector) { inspector.Field("isCurrent", current() == this); }

}  // namespace kv
