#pragma once
// The customisation, dirt and mud-spray parts of a truck template.
#include "platform/engine.h"

namespace kv {

/// Adds VehicleMod (its authoring step run), MudController and VehicleMud with the four wheel
/// sprays. Runs before the mod variants are hidden, as the look-ups see active parts only.
void AddTruckCustomisation(GameObject* root);

}  // namespace kv
