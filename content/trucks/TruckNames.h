#pragma once
// The names a truck carries: the text of its two number plates and, in its online part, the tag
// over it.
#include "platform/engine.h"

namespace kv {

/// Puts the texts on "Model/PlateFront", "Model/PlateRear" and under "Online", and hands them
/// to VehicleMod (the plates) and VehicleNetwork (tag and plates).
void AddTruckNames(GameObject* root);

}  // namespace kv
