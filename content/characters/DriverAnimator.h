#pragma once
// The driver's animator controller, shared by every driver figure: locomotion blended by
// "speed" and "steer", "Jump" on the "jump" bool, the seated pose while "DriveBike" holds, and
// the emotes "Dance 1" .. "Dance 4" played by name, each left for locomotion when it ends or
// when the driver starts to move.
#include "platform/animation.h"

#include <memory>

namespace kv {

inline constexpr int kDriverDances = 4;

std::shared_ptr<const AnimatorController> DriverAnimatorController();

}  // namespace kv
