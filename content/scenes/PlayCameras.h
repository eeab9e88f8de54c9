#pragma once
// The play scene's camera, cab and radar controls: the camera mode buttons with the mode's name,
// the cab view's look buttons, the door buttons, the round radar over the minimap camera's
// picture with markers for the destinations and the cranes, and the view-distance slider.
#include "platform/engine.h"

namespace kv {

/// Adds them to the offline canvas and the play settings panel built before it.
void BuildCameraControls();

}  // namespace kv
