/*
 * Tests that the scenery generated for a map keeps out of the way and is solid where a truck meets
 * it. One test copies the triangles of the built scenery's mesh colliders into a grid and measures
 * horizontal clearance around lanes, spawns, gates and other marked points; two more cast rays
 * through the physics world, which needs a frame to run after the world is built. The last test
 * skips the built world and compares layouts computed from a small inline map, to pin down what
 * the seed changes.
 */
#include "content/world/MapBuilder.h"

#include "platform/physics.h"
#include "tests/support/GameFixture.h"
#include "tools/world/RoadIndex.h"
#include "tools/world/SceneryLayout.h"

#include <map>

namespace kv {
namespace {

class Scenery : public test::GameFixture {};

struct Triangle {
    Vector3 a, b, c;
};

/// Horizontal distance from a point to a triangle (0 over it; a wall seen from above is its edges).
float Distance(Vector3 p, const Triangle& t) {
    // Cross product in the ground plane: its sign tells on which side of the line from u to v the
    // point lies, and zero means on the line.
    auto side = [&](Vector3 u, Vector3 v) { return (v.x - u.x) * (p.z - u.z) - (v.z - u.z) * (p.x - u.x); };
    const float s0 = side(t.a, t.b), s1 = side(t.b, t.c), s2 = side(t.c, t.a);
    // Twice the signed area of the triangle as seen from above, so it is near zero for a vertical
    // wall.
    const float area = (t.b.x - t.a.x) * (t.c.z - t.a.z) - (t.b.z - t.a.z) * (t.c.x - t.a.x);
    // Both signs are accepted because the winding seen from above depends on which way the face is
    // turned.
    const bool inside = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    // The area test matters for walls. With a wall along z = 0 from x = 0 to x = 4 and p at x =
    // 10, all three sides are 0 and p would pass as inside; falling through to the edges gives the
    // true 6 m.
    if (inside && std::abs(area) > 1e-4f) return 0.0f;
    return std::min({SegmentDistance(p, t.a, t.b), SegmentDistance(p, t.b, t.c), SegmentDistance(p, t.c, t.a)});
}

/// The solid triangles of every scenery collider, in the world, on a grid by where they lie.
class SolidScenery {
public:
    explicit SolidScenery(GameObject* scenery) {
        for (MeshCollider* collider : scenery->GetComponentsInChildren<MeshCollider>()) {
            // Vertices are stored in the collider's local space, so they are moved into world
            // space once here and the queries need no matrices.
            const Matrix4x4 m = collider->transform()->localToWorldMatrix();
            const auto& mesh = *collider->sharedMesh();
            // Written as i + 2 < size so that an empty index list gives no pass; size - 2 would
            // wrap around for an unsigned type.
            for (std::size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
                Triangle t{m.MultiplyPoint(mesh.vertices[static_cast<std::size_t>(mesh.triangles[i])]),
                           m.MultiplyPoint(mesh.vertices[static_cast<std::size_t>(mesh.triangles[i + 1])]),
                           m.MultiplyPoint(mesh.vertices[static_cast<std::size_t>(mesh.triangles[i + 2])])};
                // Files the triangle under every cell its bounding box touches, so a large one is
                // found from any of them. The index stored is the size before the push below, so
                // the push has to come after these loops.
                for (long x = Cell(std::min({t.a.x, t.b.x, t.c.x})); x <= Cell(std::max({t.a.x, t.b.x, t.c.x})); ++x)
                    for (long z = Cell(std::min({t.a.z, t.b.z, t.c.z})); z <= Cell(std::max({t.a.z, t.b.z, t.c.z})); ++z)
                        cells_[{x, z}].push_back(triangles_.size());
                triangles_.push_back(t);
            }
        }
    }
    std::size_t size() const { return triangles_.size(); }

    /// The nearest horizontal distance from `p` to a solid part standing between `p.y` and 4.5 m above it.
    float Clearance(Vector3 p, float reach) const {
        // Starting at `reach` caps the answer: free space returns exactly `reach`, which is why
        // callers compare against their own radius.
        float best = reach;
        // Visits the cells under the square around p. For p.x = 30 and a reach of 8 that is 22 to
        // 38, cells 0 and 1.
        for (long x = Cell(p.x - reach); x <= Cell(p.x + reach); ++x)
            for (long z = Cell(p.z - reach); z <= Cell(p.z + reach); ++z) {
                auto it = cells_.find({x, z});
                if (it == cells_.end()) continue;
                for (std::size_t i : it->second) {
                    const Triangle& t = triangles_[i];
                    // Skips a triangle lying wholly under 5 cm above p.y, such as flat ground, or
                    // wholly more than 4.5 m above it. One that crosses the band counts with its
                    // full outline, even the parts outside the band.
                    if (std::max({t.a.y, t.b.y, t.c.y}) < p.y + 0.05f || std::min({t.a.y, t.b.y, t.c.y}) > p.y + 4.5f) continue;
                    best = std::min(best, Distance(p, t));
                }
            }
        return best;
    }

private:
    // Rounds down, not toward zero: -5 goes to cell -1, while a plain cast would put it in cell 0
    // together with +5.
    static long Cell(float v) { return static_cast<long>(std::floor(v / 32.0f)); }
    std::vector<Triangle> triangles_;
    // Holds indices into triangles_. A triangle may be listed in several cells and so be measured
    // twice in one query, which a minimum doesn't mind.
    std::map<std::pair<long, long>, std::vector<std::size_t>> cells_;
};

TEST_F(Scenery, FirstMapLeavesTrafficPlayersAndMarkedPointsTheirRoom) {
    auto map = LoadFirstMap();
    ASSERT_TRUE(map.has_value());
    BuildWorld(*map);
    GameObject* scenery = At("World/Scenery");
    ASSERT_NE(scenery, nullptr);
    const SolidScenery solid(scenery);
    // Without scenery every clearance would equal its reach and the test would pass on nothing, so
    // a minimum amount is demanded first.
    ASSERT_GT(solid.size(), 1000u);

    // Every lane: nothing solid within the road's half width of its waypoints, or between them.
    std::map<std::string, const MapRoad*> roads;
    // The pointers refer into map->roads, so the map must stay alive and unchanged while they are
    // used.
    for (const MapRoad& r : map->roads) roads[r.id] = &r;
    std::size_t checked = 0;
    for (const MapLane& lane : map->lanes) {
        const MapRoad& road = *roads.at(lane.road);
        const auto waypoints = LaneWaypoints(road, lane);
        for (std::size_t i = 0; i < waypoints.size(); ++i) {
            // 0 is the waypoint itself and 0.5 the middle of the stretch to the next one, which
            // the last waypoint doesn't have.
            for (float t : {0.0f, 0.5f}) {
                if (t > 0 && i + 1 == waypoints.size()) continue;
                const Vector3 p = t > 0 ? Vector3::Lerp(waypoints[i], waypoints[i + 1], t) : waypoints[i];
                // Clearance is capped at the half width passed in, so this holds only if nothing
                // stands more than 1 cm inside it. For a 10 m road the result must be at least
                // 4.99.
                ASSERT_GE(solid.Clearance(p, road.roadWidth / 2), road.roadWidth / 2 - 0.01f)
                    << "lane " << lane.id << " at " << p.x << ", " << p.z;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 1000u);

    // The places players start, drive to and turn in at.
    struct Room {
        const char* what;
        Vector3 at;
        float radius;
    };
    // Spawns are lowered by half a metre before measuring; otherwise low obstacles beneath the
    // spawn height would fall under the band that Clearance looks at.
    std::vector<Room> rooms{{"offline spawn", map->offlineSpawn.position - Vector3{0, 0.5f, 0}, 8}};
    for (const auto& s : map->onlineSpawns) rooms.push_back({"spawn", s.position - Vector3{0, 0.5f, 0}, 8});
    for (const auto& n : map->gpsNodes) rooms.push_back({"GPS node", n.position, 5});
    for (const auto& c : map->cranes) rooms.push_back({"crane", c.position, 12});
    for (const auto& d : map->destinations) rooms.push_back({"destination", d.pose.position, 8});
    for (const auto& c : map->crosswalks) rooms.push_back({"crosswalk", c.position, 6});
    for (const MapArea& a : map->areas)
        for (auto [i, j] : a.gates)
            for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
                // A gate is a pair of indices into the outline. The outline is two-dimensional, so
                // its y becomes the world's z and the height comes from the area.
                const Vector2 g = Vector2::Lerp(a.outline[static_cast<std::size_t>(i)], a.outline[static_cast<std::size_t>(j)], t);
                rooms.push_back({"gate", {g.x, a.height, g.y}, 15});
            }
    // EXPECT rather than ASSERT, so one run lists all the places that are too tight.
    for (const Room& r : rooms)
        EXPECT_GE(solid.Clearance(r.at, r.radius), r.radius - 0.01f) << r.what << " at " << r.at.x << ", " << r.at.z;
}

TEST_F(Scenery, EveryLaneIsOpenFromEndToEnd) {
    auto map = LoadFirstMap();
    ASSERT_TRUE(map.has_value());
    BuildWorld(*map);
    engine->Tick();
    std::map<std::string, const MapRoad*> roads;
    for (const MapRoad& r : map->roads) roads[r.id] = &r;
    // At bumper height from waypoint to waypoint, nothing solid: no wall, hill or piece of scenery.
    for (const MapLane& lane : map->lanes) {
        const auto waypoints = LaneWaypoints(*roads.at(lane.road), lane);
        for (std::size_t i = 0; i + 1 < waypoints.size(); ++i) {
            // Both ends are raised by one metre, which keeps the ray clear of the road surface.
            const Vector3 from = waypoints[i] + Vector3::up, to = waypoints[i + 1] + Vector3::up;
            RaycastHit hit;
            // The ray is exactly as long as the stretch, so things past the next waypoint don't
            // count, and neither does a hit on a collider that isn't solid.
            if (Physics::Raycast(from, (to - from).normalized(), hit, (to - from).magnitude()) && hit.collider->solid())
                ADD_FAILURE() << "lane " << lane.id << " is blocked at " << hit.point.x << ", " << hit.point.z << " by "
                              << hit.collider->gameObject()->name();
        }
    }
}

TEST_F(Scenery, WhatATruckCanHitIsSolid) {
    auto map = LoadFirstMap();
    ASSERT_TRUE(map.has_value());
    BuildWorld(*map);
    engine->Tick();  // the colliders join the physics world
    const SceneryLayout layout = LayOutScenery(*map);
    std::map<SceneryKind, int> hit, tried;
    for (const SceneryItem& item : layout.items) {
        // Five pieces of a kind are enough. Missing keys in `tried` and `hit` start at zero.
        if (tried[item.kind] >= 5) continue;
        ++tried[item.kind];
        // A ray at bumper height from 12 m away, toward the piece's middle.
        const Vector3 target = item.position + Vector3::up * 0.8f;
        // The ray runs back along x for 12.5 m, half a metre past the middle, so thin pieces are
        // reached too. Something else standing in between fails the ancestry check and counts as a
        // miss.
        const Vector3 from = target + Vector3{12, 0, 0};
        RaycastHit h;
        if (Physics::Raycast(from, Vector3::left, h, 12.5f) && h.collider->transform()->IsChildOf(At("World/Scenery")->transform()))
            ++hit[item.kind];
    }
    for (SceneryKind kind : {SceneryKind::Building, SceneryKind::Tree, SceneryKind::Conifer, SceneryKind::Bush,
                             SceneryKind::Sign, SceneryKind::ParkedCar}) {
        // With no piece tried, the comparison below would be 0 against 0 and pass.
        EXPECT_GT(tried[kind], 0) << "the first map has each kind of piece";
        EXPECT_EQ(hit[kind], tried[kind]) << static_cast<int>(kind);
    }
}

TEST(SceneryLayout, TheSeedVariesTheShapesAndTheSameSeedRepeatsThem) {
    MapCheck check = CheckMap(R"({"format": 1, "name": "Row", "spawns": {"offline": {"position": [0, 0.5, 0]},
      "online": [{"position": [0, 0.5, 0]}, {"position": [0, 0.5, 0]}, {"position": [0, 0.5, 0]},
                 {"position": [0, 0.5, 0]}, {"position": [0, 0.5, 0]}, {"position": [0, 0.5, 0]},
                 {"position": [0, 0.5, 0]}, {"position": [0, 0.5, 0]}, {"position": [0, 0.5, 0]},
                 {"position": [0, 0.5, 0]}]},
      "roads": [{"id": "r", "points": [[0, 0, 0], [0, 0, 400]]}],
      "scenery": {"seed": 5, "buildings": [{"id": "b", "start": [12, 0, 40], "end": [12, 0, 380], "side": "right"}],
                  "trees": [{"road": "r", "from": 20, "sides": "left"}]}})");
    ASSERT_TRUE(check.ok()) << FormatProblems("row", check).front();
    // Flattens the layout into plain numbers that can be compared exactly: the same seed has to
    // give identical floats, not merely close ones.
    auto summary = [](const SceneryLayout& l) {
        std::vector<float> out;
        for (const SceneryItem& i : l.items) out.insert(out.end(), {i.position.x, i.position.z, i.size.x, i.size.y});
        return out;
    };
    const auto first = summary(LayOutScenery(*check.map));
    EXPECT_EQ(summary(LayOutScenery(*check.map)), first);
    // A copy, because the described map is laid out again below with its own seed of 5.
    MapDescription other = *check.map;
    other.scenery.seed = 6;
    EXPECT_NE(summary(LayOutScenery(other)), first);
    // The buildings stand on their side of the line, the trees on the road's left (west of a road going north).
    for (const SceneryItem& i : LayOutScenery(*check.map).items) {
        // The road runs toward +z, so its right is +x. The building line lies at x = 12 and
        // buildings must be beyond it; everything else here is a tree and belongs at x = -12 or
        // further out.
        if (i.kind == SceneryKind::Building) EXPECT_GT(i.position.x, 12.0f);
        else EXPECT_LT(i.position.x, -12.0f + 0.01f);
    }
}

}  // namespace
}  // namespace kv
