#include "engine/input/DeviceMotion.h"

namespace kv {

Vector3 Input::acceleration() { return DeviceMotion::Of(Engine::Current()).acceleration; }

}  // namespace kv
