#pragma once
// The keyboard and controller keys of the driving controls: each presses the on-screen control a
// finger would, so the game sees one input path. Paths are below the offline canvas.
#include "platform/input.h"

#include <vector>

namespace kv::ui {

std::vector<ControlBinding> DrivingBindings();

}  // namespace kv::ui
