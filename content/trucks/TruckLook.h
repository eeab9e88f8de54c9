#pragma once
// The drawn body of a truck until its modelled parts arrive: a cab and a cargo box in the
// truck's paint, on its "Body" object.
#include "platform/rendering.h"

namespace kv {

void AddTruckBodyLook(GameObject* body, Color paint);

}  // namespace kv
