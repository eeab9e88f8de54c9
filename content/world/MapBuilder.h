#pragma once
// Turns a checked map description into the play scene's world with the world tools: roads,
// terrain, fenced areas, traffic lanes, the GPS graph and the tagged points the game looks for.
#include "platform/engine.h"
#include "tools/world/MapDescription.h"

namespace kv {

/// Builds the world under a root object "World" and returns it. The description must have been
/// checked: a map with problems is not built (the caller logs them).
GameObject* BuildWorld(const MapDescription& map);

/// The waypoints of a lane: every 15 m along its road, on its side, in driving order.
std::vector<Vector3> LaneWaypoints(const MapRoad& road, const MapLane& lane);

/// The first map, read from the copy carried in the binary; nullopt (and error lines) if it has problems.
std::optional<MapDescription> LoadFirstMap();

}  // namespace kv
