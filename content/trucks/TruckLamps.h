#pragma once
// The truck's lamp set and strobes: the lamp sounds' source on the root, the head-lamp beams
// (two spot lights under "LampFlare", shown while the head lamps are on), VehicleLamp and
// VehicleStrobo with their authoring steps, and the other strobe variants: the roof's second set,
// the front strobe, the police lights on roof and grille (one material) and the rear arrow
// boards. The strobe variants draw their flipbook unlit.
#include "content/trucks/TruckModel.h"

namespace kv {

/// Runs while the template is built, before the mod variants are hidden.
void AddTruckLamps(GameObject* root, const TruckParts& parts);

}  // namespace kv
