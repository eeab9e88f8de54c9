#pragma once
// The play scene's lights: the sky clock over the world, the night-light scheduler with an
// agent on every street lamp, and the lamp, signal, hazard and strobe buttons.
#include "platform/engine.h"

namespace kv {

class ButtonManager;

/// Everything above, in the play scene being built (after the world and the driving panel).
void BuildPlayLights(ButtonManager* buttons, GameObject* drivingPanel);
/// The lamp buttons alone, on another driving panel (the online half's).
void BuildLightButtons(ButtonManager* buttons, GameObject* panel);

}  // namespace kv
