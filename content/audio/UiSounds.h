#pragma once
// The interface sounds: the click, the menu music loop and the effects sample of the debug panel,
// in the resource folder "Sounds". Made in code until recorded ones arrive.
#include "platform/audio.h"

namespace kv {

inline constexpr const char* kClickSound = "Sounds/Click";
inline constexpr const char* kMenuMusic = "Sounds/MenuMusic";
inline constexpr const char* kFxSample = "Sounds/FxSample";

/// Registers the synthesised clips under any of those names that no asset has taken yet.
void RegisterUiSounds();

/// A 40 ms tick: a damped 2.4 kHz tone over a short burst of noise, mono 48 kHz.
AudioClipPtr SynthesiseClick();
/// Four bars of arpeggiated chords (C, G, A minor, F) that loop without a seam, mono 22.05 kHz.
AudioClipPtr SynthesiseMenuMusic();
/// A horn-like beep of 0.2 s followed by silence to one second, mono 22.05 kHz.
AudioClipPtr SynthesiseFxSample();

}  // namespace kv
