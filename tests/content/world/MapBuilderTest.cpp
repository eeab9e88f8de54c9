/*
 * Builds the first map and checks that the objects the game searches for by tag, type or path are
 * there, with the map description as the measure. The play scene is then opened to see that its
 * spawn points and truck stand where that description says. The remaining tests need no map: they
 * give LaneWaypoints short straight roads and link GPSNode objects by hand, so the expected values
 * can be worked out on paper.
 */
#include "content/world/MapBuilder.h"

#include "game/navigation/GPSNode.h"
#include "game/traffic/TrafficPath.h"
#include "platform/physics.h"
#include "tests/support/GameFixture.h"

namespace kv {
namespace {

class World : public test::GameFixture {};

TEST_F(World, FirstMapBuildsEverythingTheGameLooksFor) {
    auto map = LoadFirstMap();
    ASSERT_TRUE(map.has_value());
    BuildWorld(*map);
    struct Tagged {
        const char* tag;
        std::size_t count;
    };
    // The expected counts come from the map's own lists, so a map that gains a crane or a road
    // needs no change here.
    for (Tagged t : {Tagged{"Teleport", map->destinations.size()}, Tagged{"Crane", map->cranes.size()},
                     Tagged{"Mud", map->mud.size()}, Tagged{"Crosswalk", map->crosswalks.size()},
                     Tagged{"Cinematic", map->cinematic.size()}, Tagged{"Road", map->roads.size()}})
        EXPECT_EQ(GameObject::FindGameObjectsWithTag(t.tag).size(), t.count) << t.tag;
    EXPECT_NE(At("World/Destinations/Town Depot"), nullptr);

    auto lanes = FindObjectsOfType<TrafficPath>();
    ASSERT_EQ(lanes.size(), map->lanes.size());
    for (TrafficPath* lane : lanes) {
        EXPECT_GE(lane->waypoints.size(), 2u) << lane->name();
        EXPECT_FALSE(lane->nextPaths.empty()) << lane->name() << " leads nowhere";
    }
    auto nodes = FindObjectsOfType<GPSNode>();
    ASSERT_EQ(nodes.size(), map->gpsNodes.size());
    for (GPSNode* node : nodes)
        for (const auto& c : node->connections) EXPECT_TRUE(c.targetNode->IsConnectedTo(node)) << "two-way links";

    // The road is there to drive on: its collider catches a ray at the spawn point.
    engine->Tick();
    // The ray starts 10 m above the spawn and reaches 20 m below it. The surface is expected at
    // 0.25, the same height that the lane waypoints below have on a road drawn at y = 0.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(map->offlineSpawn.position + Vector3{0, 10, 0}, Vector3::down, hit, 30.0f));
    EXPECT_NEAR(hit.point.y, 0.25f, 0.01f);
    EXPECT_TRUE(hit.collider->gameObject()->CompareTag("Road"));
}

TEST_F(World, PlaySceneStandsOnTheMap) {
    OpenPlay("Offline");
    auto map = LoadFirstMap();
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(At("Offline/Spawnpoint")->transform()->position(), map->offlineSpawn.position);
    EXPECT_EQ(At("Online/SpawnPoint9")->transform()->position(), map->onlineSpawns[9].position);
    EXPECT_NE(At("World/Roads/Road_hill/Mesh/RoadMesh"), nullptr);
    // No frames are run here after the scene opens, so the truck is compared exactly, before this
    // test gives it time to drop or roll.
    GameObject* truck = GameObject::FindWithTag("Player");
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->transform()->position(), map->offlineSpawn.position);
}

TEST(LaneWaypoints, EveryFifteenMetresOnTheirSideInDrivingOrder) {
    MapRoad road;
    road.points = {{0, 0, 0}, {0, 0, 100}};
    MapLane forward;
    forward.offset = -2.5f;  // left of the centreline: heading +z, left is -x
    auto w = LaneWaypoints(road, forward);
    ASSERT_EQ(w.size(), 8u);  // 0, 15, ... 90 and the end at 100
    EXPECT_EQ(w[0], (Vector3{-2.5f, 0.25f, 0}));
    EXPECT_EQ(w[1], (Vector3{-2.5f, 0.25f, 15}));
    // The last step is only 10 m, from 90 to 100: the end of the lane is added even when it is not
    // a whole step away.
    EXPECT_EQ(w.back(), (Vector3{-2.5f, 0.25f, 100}));

    MapLane back;
    // The offset is measured against the road's direction, not the lane's. The lane is driven
    // backwards, yet +2.5 still lies at x = +2.5.
    back.offset = 2.5f;
    back.reverse = true;
    back.from = 20;
    back.to = 50;
    auto r = LaneWaypoints(road, back);
    ASSERT_EQ(r.size(), 3u);  // 20, 35, 50, driven from 50 down to 20
    EXPECT_EQ(r.front(), (Vector3{2.5f, 0.25f, 50}));
    EXPECT_EQ(r.back(), (Vector3{2.5f, 0.25f, 20}));
}

TEST(GpsLinks, ConnectingTwiceOrBothWaysAddsOnlyWhatIsMissing) {
    // There is no fixture here, so the test makes its own engine before it creates objects.
    Log::SetEcho(false);
    Engine engine;
    auto* a = GameObject::Create("A")->AddComponent<GPSNode>();
    auto* b = GameObject::Create("B")->AddComponent<GPSNode>();
    a->ConnectTo(b, false);
    a->ConnectTo(b, false);
    EXPECT_EQ(a->connections.size(), 1u);
    EXPECT_FALSE(b->IsConnectedTo(a)) << "one-way";
    // The link from a to b exists already and stays one-way, so this call adds only the link back
    // from b.
    a->ConnectTo(b, true);
    EXPECT_EQ(a->connections.size(), 1u);
    EXPECT_FALSE(a->connections[0].bidirectional) << "the first link keeps its kind";
    ASSERT_EQ(b->connections.size(), 1u);
    EXPECT_TRUE(b->connections[0].bidirectional);
    // A node is not linked to itself or to null, so the count stays at one.
    a->ConnectTo(a, true);
    a->ConnectTo(nullptr, true);
    EXPECT_EQ(a->connections.size(), 1u);
    // Called on one end, this removes the links in both directions, even though the one from a was
    // made as one-way.
    b->DisconnectFrom(a);
    EXPECT_TRUE(a->connections.empty());
    EXPECT_TRUE(b->connections.empty());
}

}  // namespace
}  // namespace kv
