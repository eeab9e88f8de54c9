#pragma once
// The driver character every truck carries: the "Driver" object in the seat made into a walking
// character (capsule body, footsteps, animator, its own network handle and stream, input,
// controller, CharacterManager), and the truck's side of it: the entry zone "DoorSensor" and
// "PersonPoint" beside the driver's door, the limb goals on the steering wheel and the pedals,
// and the "Communicator" shown over a walking driver online.
#include "platform/audio.h"
#include "platform/engine.h"

#include <vector>

namespace kv {

class CharacterManager;

/// Makes `driver` a driver character (seated, walking switched off) and returns its manager.
CharacterManager* AddDriverCharacter(GameObject* driver);

/// Runs while the truck template is built, after its model (the seat, the wheel) exists.
void AddTruckDriver(GameObject* root);

/// The driver's two footstep sounds: soft thuds, mono 22.05 kHz, the same on every run.
std::vector<AudioClipPtr> FootstepClips();

}  // namespace kv
