#pragma once
// The engine loops the trucks play until recorded ones arrive: made in code, the same every run.
#include "platform/audio.h"

namespace kv {

/// A low diesel rumble as heard beside the truck (one second, seamless as a loop).
AudioClipPtr EngineLoopExterior();
/// The same engine heard through the cab: quieter, its higher harmonics gone.
AudioClipPtr EngineLoopInterior();

}  // namespace kv
