#pragma once
// The game's mixer, "MasterMixer": the master bus (exposed as "mainVolume") with the effects
// ("FX", "fxVolume") and the music ("Music", "musicVolume") below it, all in decibels.
namespace kv {

void RegisterMixers();

}  // namespace kv
