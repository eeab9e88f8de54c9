#pragma once
// The "Reset truck" button on each driving panel (also R and the controller's d-pad up): the
// truck back on the nearest lane, at rest.
#include "platform/engine.h"

namespace kv {

class ButtonManager;

/// After both canvases and their driving panels exist.
void BuildResetButtons(ButtonManager* buttons, GameObject* canvasOffline, GameObject* canvasOnline);

}  // namespace kv
