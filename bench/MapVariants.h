#pragma once
// Variants of a map the benchmarks compare.
#include "tools/world/MapDescription.h"

namespace kv {

/// The map as it was before its scenery: no scenery, the roads' plain background strips back.
inline MapDescription WithoutScenery(MapDescription map) {
    for (const MapHills& hills : map.scenery.hills)
        for (MapRoad& road : map.roads)
            if (road.id == hills.road) road.background = true;
    map.scenery = {};
    return map;
}

}  // namespace kv
