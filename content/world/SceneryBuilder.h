#pragma once
// Gives the laid-out scenery its shapes: buildings with windows and roofs, trees, bushes, road
// signs, parked cars and the hills. The pieces are baked into one mesh per material for each
// 500 m square of the map, and their solid parts into one static collider per square, so that a
// frame draws a few meshes however many pieces there are.
#include "platform/engine.h"
#include "tools/world/MapDescription.h"

namespace kv {

/// Builds the map's scenery under `world` as "Scenery" (nothing when the map has none).
void BuildScenery(const MapDescription& map, Transform* world);

}  // namespace kv
