/*
 * Routes the click and the menu music to the instance that OnEnable last stored in `current`. The
 * static calls forward to that instance, and both sounds are played on its source, so a click
 * asked of another instance uses that one's clip but the current source.
 */
#include "game/settings/SoundManager.h"

namespace kv {

void SoundManager::playClick() {
    if (current) current->clickSound();
}

void SoundManager::playMusic() {
    if (current) current->clickMusic();
}

void SoundManager::OnEnable() {
    current = this;
    audioSource = GetComponent<AudioSource>();
    if (audioSource) audioSource->clip = musicClip;
    else Log::Warning("[SoundManager] {} has no sound source; its clicks and music stay silent", gameObject()->Path());
}

void SoundManager::clickSound() {
    if (!current || !current->audioSource) return;
    current->audioSource->PlayOneShot(clickClip, 1.0f);
}

void SoundManager::clickMusic() {
    // Through playMusic, this instance is `current`, so the clip set here is the one Play starts.
    if (audioSource) audioSource->clip = musicClip;
    if (!current || !current->audioSource) return;
    current->audioSource->Play();
}

void SoundManager::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Field("musicClip", musicClip ? musicClip->name() : std::string());
    inspector.Field("clickClip", clickClip ? clickClip->name() : std::string());
    inspector.Bind("clickSound", this, &SoundManager::clickSound);
    inspector.Bind("clickMusic", this, &SoundManager::clickMusic);
}

}  // namespace kv
