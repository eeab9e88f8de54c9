#pragma once
// The interface sounds of a scene: the click every button plays and the menu music, both on the
// sound source of this component's object. Anyone plays the click through playClick() without
// holding a reference; the last SoundManager enabled is the one heard.
#include "platform/audio.h"
#include "platform/engine.h"

namespace kv {

class SoundManager : public Component {
public:
    /// The instance enabled last; disabling it does not clear this.
    static inline const PerRun<Ref<SoundManager>> current;

    Ref<AudioSource> audioSource;  ///< the source on this object, taken when enabled
    AudioClipPtr musicClip;
    AudioClipPtr clickClip;

    /// The click of `current`, over whatever it plays; nothing before any SoundManager was enabled.
    static void playClick();
    /// Starts the music of `current`.
    static void playMusic();

    /// This instance's click, once, at full volume, layered on `current`'s source.
    void clickSound();
    /// Sets this instance's source to its music, then plays `current`'s source from the start.
    void clickMusic();

    void OnEnable() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("current", &SoundManager::current),
        InspectField("audioSource", &SoundManager::audioSource));
};

}  // namespace kv
