#pragma once
// Where the scenery of a map stands: buildings along their rows, trees and bushes along roads,
// signs, parked cars and the hills beside the roads, all worked out from the description and
// its seed (the same map always lays out the same). Nothing is placed where traffic, players or
// the map's marked points need room; the play scene's builder gives each piece its looks.
#include "tools/world/MapDescription.h"
#include "tools/world/RoadIndex.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

/// The room scenery leaves free: the roads and their shoulders, spawn points, destinations,
/// cranes, GPS nodes, crosswalks, mud, lamps, billboards, camera points, junctions, the areas
/// and the ground in front of their gates.
class SceneryKeepOut {
public:
    explicit SceneryKeepOut(const MapDescription& map);

    /// What a footprint would stand on or in the way of ("road 'town'", "the spawn point", ...),
    /// or "" when it is free. The footprint is a rectangle on the ground: its centre, its yaw
    /// (degrees) and its half extents along its own x and z.
    std::string Blocks(Vector3 centre, float yaw, Vector2 half) const;
    /// Metres from a point to the room a road keeps clear, when within `reach` (else `reach`).
    float RoadRoom(Vector3 p, float reach) const;
    /// Metres a road keeps clear on each side of its centreline.
    static float RoadClearance(const MapRoad& road);

private:
    struct Circle {
        Vector2 centre;
        float radius;
        std::string what;
    };
    struct Segment {
        Vector2 a, b;
        float radius;
        std::string what;
    };
    const MapDescription& map_;
    std::vector<std::vector<Vector3>> sampled_;
    std::unique_ptr<RoadIndex> index_;
    std::vector<Circle> circles_;
    std::vector<Segment> segments_;
};

enum class SceneryKind { Building, Tree, Conifer, Bush, Sign, ParkedCar };

struct SceneryItem {
    SceneryKind kind = SceneryKind::Tree;
    Vector3 position;   ///< the footprint's centre, on the ground
    float yaw = 0.0f;   ///< degrees; a building's x runs along its row, a sign faces along +z
    Vector3 size;       ///< m: footprint along x and z, height along y
    int variant = 0;    ///< a building's roof (0 flat, 1 pitched), a sign's SignKind, a car's body
    int limit = 0;      ///< km/h, speed signs
    uint32_t look = 0;  ///< random bits for colours and small shape changes
    bool industrial = false;
};

/// A grid of hill points beside one side of a road: `rows` across the road's length, each of
/// `columns` points from the terrain's edge outward.
struct HillStrip {
    std::string name;
    int rows = 0, columns = 0;
    std::vector<Vector3> points;  ///< row by row
    bool left = false;
};

struct SceneryLayout {
    std::vector<SceneryItem> items;
    std::vector<HillStrip> hills;
};

SceneryLayout LayOutScenery(const MapDescription& map);

}  // namespace kv
