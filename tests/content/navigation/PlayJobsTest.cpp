// The job list of the real play scene, driven through the console as a player would: teleport
// after a rewarded ad, the route to a job, and the route ending at the goal.
#include "game/navigation/GPSManager.h"
#include "game/navigation/GPSRoute.h"
#include "game/navigation/TeleportManager.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "tests/support/GameFixture.h"

#include <fmt/format.h>

namespace kv::test {
namespace {

class JobList : public GameFixture {
protected:
    void SetUp() override {
        UseAds();
        // The start-up screen finishes, its app-open ad is closed, the next rewarded ad loads.
        RunScript("pref set GameType string Offline\nscene Play\nwait 10.6\n");
        if (Active("AdOverlay")) {
            ASSERT_TRUE(Tap("AdOverlay/ButtonClose"));
        }
        engine->RunFor(1.5);
        gps = GPSManager::Instance();
        truck = GameObject::FindWithTag("Player");
        ASSERT_TRUE(gps && truck);
        ASSERT_GE(gps->destinationPoints.size(), 2u);
        ASSERT_GE(gps->nodes.size(), 2u);
    }
    std::string Item(std::size_t index, const char* button) const {
        // Destination names hold spaces: the path is quoted.
        return "\"CanvasOffline/PanelJobs/Content/JobItem_" + gps->destinationPoints[index]->name() + "/" + button + "\"";
    }
    float FromTruck(GameObject* to) const {
        return Vector3::Distance(truck->transform()->position(), to->transform()->position());
    }
    static std::string Place(Vector3 p) { return fmt::format("place tag:Player {} {} {}\nframes 3\n", p.x, p.y, p.z); }
    GPSManager* gps = nullptr;
    GameObject* truck = nullptr;
};

TEST_F(JobList, TeleportMovesTheTruckOnlyAfterTheAdRanToItsEnd) {
    GameObject* first = gps->destinationPoints[0];
    const Vector3 start = truck->transform()->position();
    ASSERT_GT(FromTruck(first), 20.0f);

    // Closed early: no reward, nothing armed, the truck stays.
    RunScript("click CanvasOffline/PanelKontrol/ButtonJobs\nframes 2\nclick " + Item(0, "ButtonTeleport") +
              "\nwait 1\nclick AdOverlay/ButtonClose\nwait 1.5\n");
    EXPECT_FALSE(Active("CanvasOffline/PanelReadyTeleport"));
    EXPECT_EQ(Get<TeleportManager>("Managers/TeleportManager")->selectedTeleportIndex, -1);
    EXPECT_LT(Vector3::Distance(truck->transform()->position(), start), 2.0f);

    // Run to its end: the confirmation appears and its button moves the truck there.
    RunScript("click CanvasOffline/PanelKontrol/ButtonJobs\nframes 2\nclick " + Item(0, "ButtonTeleport") +
              "\nwait 5.2\nclick AdOverlay/ButtonClose\nframes 2\n");
    ASSERT_TRUE(Active("CanvasOffline/PanelReadyTeleport"));
    EXPECT_EQ(gps->currentDestinationIndex, 0) << "a teleport does not change the GPS destination";
    RunScript("click CanvasOffline/PanelReadyTeleport/ButtonTeleport\nframes 2\n");
    EXPECT_LT(FromTruck(first), 2.0f);
    EXPECT_FALSE(Active("CanvasOffline/PanelReadyTeleport"));
    // A second press finds no selection.
    EXPECT_EQ(Get<TeleportManager>("Managers/TeleportManager")->selectedTeleportIndex, -1);
}

TEST_F(JobList, NearestCraneAfterTheAdPutsTheTruckThereWithTheCameraBehindIt) {
    GameObject* crane = gps->GetNearestCrane(truck);
    ASSERT_TRUE(crane);
    ASSERT_GT(FromTruck(crane), 100.0f);
    RunScript("click CanvasOffline/PanelKontrol/ButtonJobs\nframes 2\nclick CanvasOffline/PanelJobs/ButtonCrane\n"
              "wait 5.2\nclick AdOverlay/ButtonClose\nframes 2\n");
    EXPECT_FALSE(Active("CanvasOffline/PanelJobs"));
    ASSERT_TRUE(Active("CanvasOffline/PanelReadyTeleport"));
    RunScript("click CanvasOffline/PanelReadyTeleport/ButtonTeleport\nframes 2\n");
    EXPECT_LT(FromTruck(crane), 2.0f);
    // The rig starts again behind the truck instead of gliding after it across the map.
    GameObject* rig = At("CameraController");
    ASSERT_TRUE(rig);
    EXPECT_LT(FromTruck(rig), 30.0f);
}

TEST_F(JobList, GoShowsARouteFromTheNearestNodeThatEndsAtTheGoal) {
    RunScript("click CanvasOffline/PanelKontrol/ButtonJobs\nframes 2\nclick " + Item(1, "ButtonGO") + "\nframes 2\n");
    EXPECT_EQ(gps->currentDestinationIndex, 1);
    EXPECT_FALSE(Active("CanvasOffline/PanelJobs"));
    GameObject* routeObject = At("GPSRoute");
    ASSERT_TRUE(routeObject && routeObject->activeInHierarchy());
    EXPECT_EQ(routeObject->layer(), LayerMask::NameToLayer("GPS"));
    auto* route = routeObject->GetComponent<GPSRoute>();
    ASSERT_TRUE(route->routeBuilt);
    ASSERT_GE(route->routeNodes.size(), 2u);
    EXPECT_EQ(route->routeNodes.front().get(), gps->GetNearestNode(truck->transform()->position()));
    GameObject* goal = gps->destinationPoints[1];
    EXPECT_EQ(route->routeNodes.back().get(), gps->GetNearestNode(goal->transform()->position()));
    const std::vector<Vector3> nodes = route->waypoints;
    // The distance left along the route shows on the radar.
    ASSERT_TRUE(Active("CanvasOffline/Radar/DistanceLeft"));
    EXPECT_EQ(Get<Text>("CanvasOffline/Radar/DistanceLeft")->text(), GPSRoute::FormatDistance(route->distanceLeft));

    // Along the route the ribbon stays as it was and the distance left shrinks by the way done;
    // at the goal it ends.
    float before = Mathf::Infinity;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(i);
        RunScript(Place(nodes[i] + Vector3(0, 0.5f, 0)));
        EXPECT_TRUE(route->routeBuilt);
        EXPECT_EQ(route->waypoints.size(), nodes.size());
        float rest = Vector3::Distance(nodes.back(), goal->transform()->position());
        for (std::size_t k = i; k + 1 < nodes.size(); ++k) rest += Vector3::Distance(nodes[k], nodes[k + 1]);
        EXPECT_NEAR(route->distanceLeft, rest, 2.0f);
        EXPECT_LT(route->distanceLeft, before);
        before = route->distanceLeft;
    }
    RunScript(Place(goal->transform()->position() + Vector3(0, 0.5f, 0)));
    EXPECT_TRUE(route->arrived);
    EXPECT_FALSE(Active("CanvasOffline/Radar/DistanceLeft")) << "arrived: no distance left to show";
    EXPECT_FALSE(routeObject->GetComponent<MeshRenderer>()->enabled());
}

TEST(RouteDistance, ShownInTensOfMetresThenInKilometres) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0 m"}, {4.0f, "0 m"}, {846.0f, "850 m"}, {994.0f, "990 m"}, {1000.0f, "1.0 km"}, {12449.0f, "12.4 km"}};
    for (auto [metres, shown] : cases) EXPECT_EQ(GPSRoute::FormatDistance(metres), shown) << metres;
}

}  // namespace
}  // namespace kv::test
