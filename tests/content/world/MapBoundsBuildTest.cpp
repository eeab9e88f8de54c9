// Descriptions at the checker's bounds build, with the physics stepping over them, into a
// world whose size follows from those bounds: what the checker accepts, the builder can build.
#include "content/world/MapBuilder.h"

#include "game/traffic/TrafficPath.h"
#include "tests/support/GameFixture.h"

#include <string>

namespace kv {
namespace {

class MapBounds : public test::GameFixture {};

// Writes one offline spawn and ten online ones, 10 m apart along x from 0 to 90. The first entry
// has no comma before it.
std::string Spawns() {
    std::string online;
    for (int i = 0; i < 10; ++i) online += std::string(i ? ", " : "") + R"({"position": [)" + std::to_string(10 * i) + ", 0.5, 2]}";
    return R"("spawns": {"offline": {"position": [0, 0.5, 2]}, "online": [)" + online + "]}";
}

// The rest is pasted straight after the roads array, so it must bring its own leading comma, as in
// ", \"lanes\": [...]".
std::string Map(const std::string& roads, const std::string& rest = "") {
    return R"({"format": 1, "name": "Bounds", )" + Spawns() + R"(, "roads": [)" + roads + "]" + rest + "}";
}

// Even points lie at z = 0 and odd ones at the amplitude, so the road turns at every inner point.
// Zigzag(3, 40, 60) gives [[0, 0, 0], [40, 0, 60], [80, 0, 0]].
std::string Zigzag(int points, int step, int amplitude) {
    std::string out;
    for (int i = 0; i < points; ++i)
        out += std::string(i ? ", " : "") + "[" + std::to_string(i * step) + ", 0, " + (i % 2 ? std::to_string(amplitude) : "0") + "]";
    return "[" + out + "]";
}

TEST_F(MapBounds, DescriptionsAtTheBoundsBuildWithinThem) {
    const std::string road = R"({"id": "main", "points": [[0, 0, 0], [500, 0, 0]]})";
    struct Case {
        const char* what;
        std::string text;
        std::size_t maxObjects;
    };
    // Each case carries its own limit on the objects its world may add. The spline's count follows
    // from its numbers: 65 points make 64 spans, and 64 times 63 subdivisions plus the last point
    // is 4033.
    const Case cases[] = {
        {"an area 2000 m across, fenced all round",
         Map(road, R"(, "areas": [{"id": "yard", "outline": [[0, 40], [2000, 40], [2000, 2040], [0, 2040]]}])"), 20000},
        {"a corner road sampled to nearly 4096 points",
         Map(R"({"id": "main", "points": )" + Zigzag(64, 40, 60) + R"(, "cornerSegments": 60, "cornerRadius": 4})"), 2000},
        {"a spline sampled to 4033 points",
         Map(R"({"id": "main", "points": )" + Zigzag(65, 40, 60) + R"(, "sampling": "spline", "splineSubdivisions": 63})"),
         2000},
        {"a lane along a road of 49 km",
         Map(R"({"id": "main", "points": [[0, 0, 0], [24500, 0, 0], [24500, 0, 24500]]})",
             R"(, "lanes": [{"id": "l", "road": "main", "offset": 2}])"),
         10000},
        {"a two-point road that climbs at its limit",
         Map(R"({"id": "main", "points": [[0, 0, 0], [500, 43.7, 0]]})"), 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapCheck check = CheckMap(c.text);
        // Every problem is reported before the assertion below ends the test, so a refused
        // description shows why.
        for (const auto& p : check.problems) ADD_FAILURE() << FormatProblem("bounds", p);
        ASSERT_TRUE(check.ok());
        // Counting before the build leaves only this world's objects in the difference.
        const std::size_t before = GameObject::FindAll(true).size();
        GameObject* world = BuildWorld(*check.map);
        engine->TickFrames(2);  // the physics steps over the meshes it made
        EXPECT_LE(GameObject::FindAll(true).size() - before, c.maxObjects);
        for (TrafficPath* lane : FindObjectsOfType<TrafficPath>())
            EXPECT_LE(lane->waypoints.size(), MapLimits::kWaypoints);
        // The world goes at once, so that the next case's search for lanes does not find this
        // one's as well.
        Object::DestroyImmediate(world);
    }
}

TEST(LaneWaypoints, ALongLaneEndsWithEveryWaypointInPlace) {
    // A float distance stops advancing past 2^28 m; counted steps in double do not drift either.
    MapRoad road;
    road.points = {{0, 0, 0}, {0, 0, 49500}};
    MapLane lane;
    lane.offset = 0;
    auto points = LaneWaypoints(road, lane);
    // 49500 m at 15 m a step is 3300 steps, plus the starting point. Point 3000 should therefore
    // lie at 45000 m, and an error that grew with each step would show there.
    ASSERT_EQ(points.size(), 3301u);
    EXPECT_NEAR(points[3000].z, 45000.0f, 0.01f);
    EXPECT_NEAR(points.back().z, 49500.0f, 0.01f);
}

}  // namespace
}  // namespace kv
