#pragma once
// The sounds, pictures and small files the game loads by resource path, made by code when
// content registers: deterministic (the same bytes on every run) and small.
//
// Sounds: "Sirene/" (sweeps), "V3/" and "V4/" (three- and four-tone horns), and in "Sounds/":
// "Click", "EngineInterior", "EngineExterior" (seamless loops), "TurnSignal", "ReverseBeep",
// "Brake", "Wiper". Pictures: the flipbooks "Strobo/StroboAtas", "Strobo/StroboDepan",
// "Strobo/StroboBelakang" and "Kanan", liveries in "Livery/" and "LiveryBus", the material and
// texture "ads". Models: rim templates in "Rims/". Text: "badword".
#include "platform/audio.h"
#include "platform/rendering.h"

namespace kv {

void RegisterGeneratedSounds();
void RegisterGeneratedPictures();
/// The scenery's pictures in "Scenery/": "Facade", "Roof", "Bark", "Leaves" and "Signs" (cells four
/// across, three up: stop, give way, direction, back; the speed limits 30, 40, 50, 60, 80).
void RegisterSceneryPictures();
/// The driving screen's pictures in one atlas, "Hud/Atlas" (content/generated/HudPictures.h names its cells).
void RegisterHudPictures();

/// Sample rate of every generated clip, frames per second.
inline constexpr int kGeneratedRate = 22050;

}  // namespace kv
