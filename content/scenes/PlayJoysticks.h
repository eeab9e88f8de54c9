#pragma once
// The on-foot sticks of the play screen: a panel "PanelJoystick" with the walk stick
// "JoystickWalk" (bottom left; "HorizontalJoystick", "VerticalJoystick") and the camera stick
// "JoystickCamera" (bottom right; "Camera X", "Camera Y"). The panel is built hidden; the walking
// controls take it in and show it with themselves while the driver is on foot.
#include "platform/engine.h"

namespace kv {

inline constexpr const char* kJoystickPanel = "PanelJoystick";

/// Adds the panel to `canvas`; returns it.
GameObject* BuildJoysticks(GameObject* canvas);

}  // namespace kv
