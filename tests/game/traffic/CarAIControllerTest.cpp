/*
 * Tests the driver of a pooled traffic car on a flat road: what its sensors stop or slow for, when
 * it goes back to the pool, how it follows waypoints and how it steers. Each test takes a car from
 * the manager, gives it a lane, places obstacles or the player's truck, runs the engine for a
 * measured time and reads the driver's state. Most cars are held kinematic so that distances stay
 * exact; tests about being stuck or steering use a dynamic body instead. Tests with several cases
 * start a new engine and rebuild the scene each time, so timers and obstacles do not leak from one
 * case to the next.
 */
#include "content/traffic/TrafficCars.h"
#include "game/traffic/CarAIController.h"
#include "game/traffic/CarController.h"
#include "game/traffic/TrafficManager.h"
#include "game/traffic/TrafficNode.h"
#include "platform/physics.h"
#include "platform/vehicle_physics.h"
#include "tests/support/SceneFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace kv::test {
namespace {

class CarAIControllerTest : public SceneFixture {
protected:
    // Gives single-case tests their scene. Tests that loop must call StartEngine and then Build,
    // which also replaces the manager and player pointers; the old ones belong to the previous
    // world.
    CarAIControllerTest() { Build(); }
    void Build() {
        // The cars are registered before the manager is created, since it later hands them out by
        // key.
        RegisterTrafficCars();
        auto* ground = GameObject::Create("Road");
        ground->SetLayer(LayerMask::NameToLayer("Road"));
        ground->AddComponent<MeshCollider>()->SetSharedMesh(PhysicsMesh::FlatGrid(40, 50.0f));
        manager = GameObject::Create("TrafficManager")->AddComponent<TrafficManager>();
        // Parked 300 m behind the origin: too far back to affect the sensors, yet inside the 400 m
        // beyond which a car is recycled.
        player = Obstacle("Truck", "Player", "Player", {0, 1, -300}, 0);
    }
    /// A box the sensors may see: 2 x 1.5 x 4 m, its object tagged and layered, heading `yaw`.
    GameObject* Obstacle(const std::string& name, const std::string& tag, const std::string& layer, Vector3 at, float yaw) {
        auto* go = GameObject::Create(name);
        go->SetTag(tag);
        go->SetLayer(LayerMask::NameToLayer(layer));
        go->transform()->SetPositionAndRotation(at, Quaternion::Euler(0, yaw, 0));
        go->AddComponent<BoxCollider>()->SetSize({2.0f, 1.5f, 4.0f});
        return go;
    }
    /// A pooled hatchback put on the road at `at` heading `yaw`, on `path` (or a lane far ahead,
    /// so that it has road left: a car out of road goes back to its pool at once).
    CarAIController* Car(Vector3 at = Vector3::zero, float yaw = 0, TrafficPath* path = nullptr, bool held = true,
                         const char* key = "Hatchback") {
        GameObject* car = manager->GetPooledObject(key);
        EXPECT_NE(car, nullptr);
        car->transform()->SetPositionAndRotation(at, Quaternion::Euler(0, yaw, 0));
        auto* driver = car->GetComponent<CarAIController>();
        if (!path) {
            // The default lane starts 300 m ahead along the car's own heading, so a test that does
            // not care about waypoints never reaches one.
            const Vector3 ahead = Quaternion::Euler(0, yaw, 0) * Vector3::forward;
            path = CreateTrafficPath("Ahead", nullptr, {at + ahead * 300.0f, at + ahead * 315.0f});
        }
        // The lane is set before the car is activated, because an active car without road left
        // would return to the pool.
        driver->InitTrafficPath(path, path->waypoints.front().get());
        car->SetActive(true);
        if (held) car->GetComponent<Rigidbody>()->SetIsKinematic(true);  // stands where it is put
        return driver;
    }
    TrafficManager* manager = nullptr;
    GameObject* player = nullptr;
};

TEST_F(CarAIControllerTest, TheStopSensorStopsForThePlayerAnyWayAndForCarsGoingOurWay) {
    struct Case {
        const char* what;
        const char* tag;
        const char* layer;
        float nearEdge;  ///< m ahead of the car's origin
        float yaw;       ///< the obstacle's heading; ours is 0
        bool stops;
    };
    // The cases pin the limits from both sides. The heading limit lies between 50 and 61 degrees,
    // and the reach at a standstill between 11 and 14 m. The player's truck counts at either
    // heading, while other objects need the right tag, a visible layer and a similar heading.
    const Case cases[] = {
        {"the player's truck, same way", "Player", "Player", 8, 0, true},
        {"the player's truck, facing us", "Player", "Player", 8, 180, true},
        {"a car going our way", "Car", "Traffic", 11, 0, true},
        {"a car at 50 degrees", "Car", "Traffic", 8, 50, true},
        {"a car at 61 degrees", "Car", "Traffic", 8, 61, false},
        {"an oncoming car", "Car", "Traffic", 6, 180, false},
        {"a car our way beyond the reach at standstill", "Car", "Traffic", 14, 0, false},
        {"an untagged wall", "Untagged", "Traffic", 6, 0, false},
        {"a car on a layer the sensors do not see", "Car", "Default", 6, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartEngine(nullptr);
        Build();
        CarAIController* car = Car();
        // The box's near edge at `nearEdge` whatever its heading (it is 2 m wide, 4 m long).
        const float half = std::fabs(c.yaw - 90.0f) < 45.0f ? 1.0f : 2.0f;
        // The box is placed by its centre, so half its depth is added: heading 0 with a near edge
        // at 8 m puts the centre at 10 m. At 50 degrees the difference from 90 is 40, so half the
        // width is used and the centre is at 9 m.
        Obstacle("Obstacle", c.tag, c.layer, {0, 1.0f, c.nearEdge + half}, c.yaw);
        engine->RunFor(0.3);  // past the sensors' start delay
        EXPECT_EQ(car->tempStop, c.stops);
    }
}

TEST_F(CarAIControllerTest, ACarCrossingAFewMetresAheadSlowsUsInsteadOfStopping) {
    for (bool forceNoSlow : {false, true}) {
        SCOPED_TRACE(forceNoSlow ? "forceNoSlow" : "normal");
        StartEngine(nullptr);
        Build();
        CarAIController* car = Car();
        car->forceNoSlow = forceNoSlow;
        // Turned by 90 degrees, the box is 2 m deep as seen from the car, so its near side is 5 m
        // away. That heading is well past the stop limit, which leaves only the slowing.
        GameObject* crossing = Obstacle("Crossing", "Car", "Traffic", {0, 1.0f, 6.0f}, 90);
        engine->RunFor(0.3);
        EXPECT_FALSE(car->tempStop);
        EXPECT_EQ(car->Slow, !forceNoSlow);
        // Gone: the slow state lasts 0.25 s more.
        Object::DestroyImmediate(crossing);
        // 0.15 s is still inside the quarter-second tail; the next 0.2 s makes 0.35 s and ends it.
        engine->RunFor(0.15);
        EXPECT_EQ(car->Slow, !forceNoSlow);
        engine->RunFor(0.2);
        EXPECT_FALSE(car->Slow);
        // The stop sensor still stops a car that never slows.
        Obstacle("Truck", "Player", "Player", {0, 1.0f, 8.0f}, 0);
        // A shorter run than at the beginning is enough, since the sensors are already past their
        // start delay.
        engine->RunFor(0.1);
        EXPECT_TRUE(car->tempStop);
    }
}

TEST_F(CarAIControllerTest, ACrosswalkSlowsTheCarAndTheSlowStateOutlastsItByAQuarterSecond) {
    for (bool forceNoSlow : {false, true}) {
        SCOPED_TRACE(forceNoSlow ? "forceNoSlow" : "normal");
        StartEngine(nullptr);
        Build();
        auto* crosswalk = GameObject::Create("Crosswalk");
        crosswalk->SetTag("Crosswalk");
        // Thirty metres ahead, so the first check sees the car well outside the 4 m deep trigger.
        crosswalk->transform()->SetPosition({0, 0, 30});
        auto* trigger = crosswalk->AddComponent<BoxCollider>();
        trigger->SetSize({10, 2, 4});
        trigger->SetCenter({0, 1, 0});
        trigger->SetIsTrigger(true);
        CarAIController* car = Car();
        car->forceNoSlow = forceNoSlow;
        engine->RunFor(0.3);
        EXPECT_FALSE(car->Slow);
        // The held car is moved by hand into the trigger, and later 30 m beyond it, so entering
        // and leaving happen at known times.
        car->transform()->SetPosition({0, 0, 30});
        engine->RunFor(0.1);
        // The trigger flag follows the overlap even when slowing is forbidden; forceNoSlow only
        // keeps it from becoming the Slow state.
        EXPECT_TRUE(car->slowFromTrigger);
        EXPECT_EQ(car->Slow, !forceNoSlow);
        car->transform()->SetPosition({0, 0, 60});
        engine->RunFor(0.1);
        EXPECT_FALSE(car->slowFromTrigger);
        EXPECT_EQ(car->Slow, !forceNoSlow);  // the tail
        // Together with the 0.1 s before it this makes 0.35 s since the jump, past the tail.
        engine->RunFor(0.25);
        EXPECT_FALSE(car->Slow);
    }
}

TEST_F(CarAIControllerTest, ACarExactly400mFromThePlayerStaysAndOneBeyondGoesBackToItsPool) {
    // The limit is inclusive: 400 m stays and 400.05 m goes. A single tick is enough for the
    // decision.
    for (float distance : {399.0f, 400.0f, 400.05f}) {
        SCOPED_TRACE(distance);
        StartEngine(nullptr);
        Build();
        player->transform()->SetPosition({distance, 0.5f, 0});  // level with the car once lifted clear of the road
        CarAIController* car = Car({0, 0, 0});
        engine->Tick();
        EXPECT_EQ(car->gameObject()->activeSelf(), distance <= 400.0f);
        if (distance > 400.0f) {
            // Recycling also puts the car back under the manager, so it is returned to the pool
            // and not merely hidden.
            EXPECT_EQ(car->transform()->parent(), manager->transform());
        }
    }
}

TEST_F(CarAIControllerTest, ACarPinnedFor10sWithoutAStopReasonIsRecycledAndAStoppedOneNever) {
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped behind the player" : "pinned");
        StartEngine(nullptr);
        Build();
        CarAIController* car = Car({0, 0.3f, 0}, 0, nullptr, false);
        // Freezing the constraints keeps the body dynamic: the car tries to drive but cannot move,
        // which is what the stuck timer measures.
        car->GetComponent<Rigidbody>()->SetConstraints(FreezeAll);
        // The truck's tail is then 8 m ahead, close enough for the stop sensor, so the car has a
        // reason to stand still.
        if (stopped) player->transform()->SetPosition({0, 1.0f, 10.0f});
        engine->RunFor(9.8);
        EXPECT_TRUE(car->gameObject()->activeSelf());
        // The two runs straddle the limit: still there at 9.8 s, gone by 10.2 s.
        engine->RunFor(0.4);
        EXPECT_EQ(car->gameObject()->activeSelf(), stopped);
        if (stopped) {
            engine->RunFor(10.0);
            EXPECT_TRUE(car->gameObject()->activeSelf());
            // The timer has to stay at zero while the car is stopped for a reason. If it merely
            // counted more slowly, a long enough queue would still get recycled.
            EXPECT_FLOAT_EQ(car->stuckTimer, 0.0f);
        }
    }
}

TEST_F(CarAIControllerTest, ACarHeldAgainstThePlayersTruckGivesWayAfter5s) {
    struct Case {
        const char* what;
        Vector3 truckAt;  // the player's truck, 2 x 1.5 x 4 m, heading as the car
        bool givesWay;
    };
    // The truck is 4 m long and 2 m wide, so these centres put its tail 2.1 m ahead of the car's
    // origin or its side 1.1 m beside it. In the last case the tail is 10 m away, which is
    // ordinary queueing without contact.
    const Case cases[] = {
        {"nose to the truck's tail", {0, 1.0f, 4.1f}, true},
        {"beside the truck's flank", {2.1f, 1.0f, 0}, true},
        {"waiting 10 m behind it", {0, 1.0f, 12.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartEngine(nullptr);
        Build();
        CarAIController* car = Car({0, 0.3f, 0}, 0, nullptr, false);
        car->GetComponent<Rigidbody>()->SetConstraints(FreezeAll);
        player->transform()->SetPosition(c.truckAt);
        // Remembers where the log stands, so a message from an earlier case cannot satisfy the
        // check below.
        const std::size_t cursor = Log::Capture().Next();
        engine->RunFor(4.8);
        EXPECT_TRUE(car->gameObject()->activeSelf());
        // Straddles the 5 s limit, and 5.2 s is still far from the 10 s after which any pinned car
        // would go, so the two rules cannot be confused.
        engine->RunFor(0.4);
        EXPECT_EQ(car->gameObject()->activeSelf(), !c.givesWay);
        EXPECT_EQ(Log::Capture().Contains("gave way: held against a player's truck", cursor), c.givesWay);
    }
}

TEST_F(CarAIControllerTest, ABigVehicleReachesItsWaypointAt3mACarAt1m) {
    struct Case {
        const char* key;
        float gap;
        int target;  ///< the waypoint driven to after a few steps
    };
    // The car starts on the first waypoint and so heads for index 1 right away. A gap of 2.5 m is
    // outside the hatchback's 1 m but inside the bus's 3 m, so only the bus moves on to index 2.
    for (const Case& c : {Case{"Hatchback", 2.5f, 1}, Case{"Hatchback", 0.9f, 2}, Case{"Bus", 2.5f, 2}, Case{"Bus", 3.2f, 1}}) {
        SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.gap) + " m");
        StartEngine(nullptr);
        Build();
        // Level with the car once it is lifted clear of the road.
        TrafficPath* lane = CreateTrafficPath("Lane", nullptr, {{0, 0.5f, 0}, {0, 0.5f, c.gap}, {0, 0.5f, 40}});
        CarAIController* car = Car({0, 0, 0}, 0, lane, true, c.key);
        engine->TickFrames(3);
        EXPECT_EQ(car->targetPoint, c.target);
        EXPECT_EQ(car->finishPos, lane->waypoints[static_cast<std::size_t>(c.target)]->position());
    }
}

TEST_F(CarAIControllerTest, TargetsBehindAreSkippedInOneStepAndTheLastOneIsStillDrivenTo) {
    TrafficPath* lane = CreateTrafficPath("Lane", nullptr, {{0, 0, 50}, {0, 0, -10}, {0, 0, -20}, {0, 0, -30}});
    CarAIController* car = Car({0, 0, 0}, 0, lane);
    // Restarts the lane at its second point, which is already behind the car, before the first
    // tick has run.
    car->InitTrafficPath(lane, lane->waypoints[1].get());
    engine->TickFrames(2);
    // Points 1 and 2 are passed over because they lie behind. The last one is kept as the
    // destination although it is behind as well, so the index has run to 4, one past the end,
    // while finishPos still holds point 3.
    EXPECT_EQ(car->targetPoint, 4);
    EXPECT_EQ(car->finishPos, (Vector3{0, 0, -30}));
    EXPECT_TRUE(car->gameObject()->activeSelf());
}

TEST_F(CarAIControllerTest, AtTheEndOfItsLaneACarTakesANextLaneOrGoesBackToThePool) {
    enum class Next { None, Missing, Empty, Good };
    for (Next next : {Next::None, Next::Missing, Next::Empty, Next::Good}) {
        SCOPED_TRACE(static_cast<int>(next));
        StartEngine(nullptr);
        Build();
        // The second point is only 0.5 m away, within the hatchback's reach, so the lane is used
        // up in the first few steps.
        TrafficPath* lane = CreateTrafficPath("Lane", nullptr, {{0, 0, 0}, {0, 0, 0.5f}});
        TrafficPath* after = CreateTrafficPath("After", nullptr, {{0, 0, 100}, {0, 0, 115}});
        if (next == Next::Empty) after->waypoints.clear();
        if (next != Next::None) lane->nextPaths.push_back(after);
        // Destroyed after being linked, so the lane really holds an entry whose path is gone. That
        // differs from having no entry at all and must also send the car to the pool.
        if (next == Next::Missing) Object::DestroyImmediate(after->gameObject());
        CarAIController* car = Car({0, 0, 0}, 0, lane);
        car->Slow = true;
        engine->TickFrames(3);
        EXPECT_EQ(car->gameObject()->activeSelf(), next == Next::Good);
        if (next == Next::Good) {
            EXPECT_EQ(car->trafficPath.get(), after);
            // The new lane is driven from its first point, 100 m ahead, with nothing carried over
            // from the old index.
            EXPECT_EQ(car->targetPoint, 0);
            EXPECT_EQ(car->finishPos, (Vector3{0, 0, 100}));
        }
    }
}

TEST_F(CarAIControllerTest, SteeringStaysWithin25DegreesAndStraightensAt50DegreesASecondAtAStandstill) {
    // A lane that turns hard right: the front wheels turn right, never past 25 degrees.
    TrafficPath* lane = CreateTrafficPath("Lane", nullptr, {{0, 0, 0}, {0, 0, 8}, {30, 0, 10}, {60, 0, 10}});
    CarAIController* car = Car({0, 0.2f, 0}, 0, lane, false);
    auto* controller = car->GetComponent<CarController>();
    float most = 0.0f;
    for (int i = 0; i < 150; ++i) {
        engine->Tick();
        // Sampled on every step because the largest angle occurs somewhere in the bend, not
        // necessarily at the end.
        most = std::max(most, std::fabs(controller->WheelColliders[0]->steerAngle));
    }
    // Without a lower bound the limit check would also pass for a car that never turned.
    EXPECT_GT(most, 10.0f);
    EXPECT_LE(most, 25.0f);
    EXPECT_GT(controller->WheelColliders[0]->steerAngle + controller->WheelColliders[1]->steerAngle, -0.1f);
    EXPECT_FLOAT_EQ(controller->WheelColliders[2]->steerAngle, 0.0f);  // the rear wheels never steer

    CarAIController* still = Car({0, 0, -200}, 0, nullptr);
    auto& front = still->GetComponent<CarController>()->WheelColliders[1];
    // Turned left by hand on a held car whose lane runs straight ahead, so the only change left is
    // the wheel coming back.
    front->steerAngle = -20.0f;
    engine->RunFor(0.2);
    // At 50 degrees a second, 0.2 s takes off 10 of the 20 degrees. The tolerance of about one
    // degree allows for a step more or less.
    EXPECT_NEAR(front->steerAngle, -10.0f, 1.01f);
    engine->RunFor(0.3);
    // Another 0.3 s could remove 15 degrees but only 10 are left, so the angle must stop at zero
    // and not swing to the right.
    EXPECT_FLOAT_EQ(front->steerAngle, 0.0f);
}

TEST_F(CarAIControllerTest, AngleSignedIsPositiveToTheRightAboutUp) {
    struct Case {
        Vector3 to;
        float degrees;
    };
    // Straight back is the boundary between the two signs and must come out as +180. The diagonal
    // is not a unit vector, which shows that length does not affect the angle.
    for (const Case& c : {Case{Vector3::right, 90}, Case{Vector3::left, -90}, Case{Vector3::forward, 0},
                          Case{{1, 0, 1}, 45}, Case{Vector3::back, 180}})
        EXPECT_NEAR(CarAIController::AngleSigned(Vector3::forward, c.to, Vector3::up), c.degrees, 1e-4f) << c.to.x;
}

}  // namespace
}  // namespace kv::test
