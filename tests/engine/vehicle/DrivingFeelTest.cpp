/*
 * Drives a simulated truck over ground meshes and checks how it rests, brakes, climbs, turns and
 * shifts. A test lays the ground, places the truck with the same slope, sets the controller's
 * inputs and ticks the engine, then reads speed, pose and gear back. Tests that repeat a run call
 * StartEngine first and build ground and truck anew; the step rate is set after that call.
 * Distances are in metres and speeds in m/s unless converted.
 */
#include "content/trucks/TruckPhysics.h"
#include "engine/core/EngineInternal.h"
#include "tests/support/SceneFixture.h"

#include <cmath>
#include <cstring>

namespace kv::test {
namespace {

// The player's truck on test ground built here: a large flat or tilted triangle-mesh plane.
class DrivingFeelTest : public SceneFixture {
protected:
    /// A plane tilted `slope` degrees, rising toward +z.
    GameObject* Ground(float slope = 0.0f, float friction = 1.0f) {
        // 4 km square in 50 m cells: huge single triangles make contact queries imprecise.
        auto mesh = PhysicsMesh::FlatGrid(80, 50.0f);
        auto* g = GameObject::Create("Ground");
        g->SetLayer(LayerMask::NameToLayer("Road"));
        // A positive turn about x would lower the +z side, so the slope is negated. The truck's
        // placement uses the same sign.
        g->transform()->SetRotation(Quaternion::Euler(-slope, 0, 0));
        auto* c = g->AddComponent<MeshCollider>();
        c->SetSharedMesh(mesh);
        c->SetFriction(friction);
        return g;
    }
    /// The truck standing on the ground at `at` (along the ground), facing `heading` degrees.
    VehicleController* Truck(float slope = 0.0f, float heading = 0.0f, Vector3 at = Vector3::zero) {
        auto* root = GameObject::Create("Truck");
        Quaternion tilt = Quaternion::Euler(-slope, 0, 0);
        // The tilt is applied last, so the heading turns about the ramp's normal and the truck
        // stands flush at any heading. In the other order a truck facing 180 degrees would lean
        // against the slope. The 2 cm lift is along the normal too.
        root->transform()->SetPositionAndRotation(tilt * (at + Vector3{0, 0.02f, 0}), tilt * Quaternion::Euler(0, heading, 0));
        return AddTruckPhysics(root);
    }
    // Changes the length of a physics step. Use it with Steps(), which passes exactly that length
    // to each tick.
    void SetStepRate(int perSecond) { engine->internal().fixedDeltaTime = 1.0 / perSecond; }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine->Tick(engine->internal().fixedDeltaTime);
    }
    static float Kmh(float ms) { return ms * 3.6f; }
    /// Ten seconds of throttle, weaving, coasting and braking: poses and headings per frame.
    std::vector<Vector3> ScriptedDrive() {
        // Throttle is on for frames 0 to 299, the truck coasts until 450 and brakes from 451. Each
        // frame adds two vectors, position and then forward direction, so frame i is at 2i and 2i
        // + 1.
        VehicleController* v = Truck();
        std::vector<Vector3> out;
        for (int i = 0; i < 600; ++i) {
            v->throttleInput = i < 300 ? 1.0f : 0.0f;
            v->steerInput = std::sin(static_cast<float>(i) * 0.02f);
            v->brakeInput = i > 450 ? 1.0f : 0.0f;
            engine->Tick();
            out.push_back(v->rigidbody()->position());
            out.push_back(v->rigidbody()->rotation() * Vector3::forward);
        }
        return out;
    }
};

TEST_F(DrivingFeelTest, AtRestOnTheFlatTheTruckStaysStill) {
    Ground();
    VehicleController* truck = Truck();
    // The truck first settles on its springs; only motion after that counts.
    engine->RunFor(4.0);
    Vector3 start = truck->rigidbody()->position();
    float fastest = 0.0f;
    for (int i = 0; i < 600; ++i) {
        engine->Tick();
        // The peak speed catches a jitter that ends where it began, which the distance check would
        // miss.
        fastest = std::max(fastest, truck->rigidbody()->velocity().magnitude());
    }
    EXPECT_LT(fastest, 0.001f);
    EXPECT_LT((truck->rigidbody()->position() - start).magnitude(), 0.001f);
    EXPECT_NEAR(truck->wheels[0]->compression(), 0.5f, 0.1f);  // resting near the spring's target
}

TEST_F(DrivingFeelTest, HandbrakeHoldsTheTruckOnATenDegreeRamp) {
    // Facing uphill, downhill and across the ramp.
    for (float heading : {0.0f, 180.0f, 90.0f}) {
        StartEngine(nullptr);
        Ground(10.0f);
        VehicleController* truck = Truck(10.0f, heading);
        truck->handbrakeInput = 1.0f;
        engine->RunFor(4.0);
        Vector3 start = truck->rigidbody()->position();
        engine->RunFor(60.0);
        Vector3 moved = truck->rigidbody()->position() - start;
        // The uphill direction within the ramp's surface. Together with x it covers sliding in the
        // plane and leaves out movement along the normal, such as the springs settling.
        Vector3 along = Quaternion::Euler(-10, 0, 0) * Vector3::forward;
        EXPECT_LT(std::fabs(Vector3::Dot(moved, along)), 0.01f) << "heading " << heading;
        EXPECT_LT(std::fabs(moved.x), 0.01f) << "heading " << heading;
    }
}

// `distance` is measured along z from the first braking step. With `stopped` false it is only how
// far the truck got before time ran out, so callers check the flag first.
struct Stop {
    float distance;
    bool stopped;
};

class BrakingTest : public DrivingFeelTest {
protected:
    /// Coasts down to 50 km/h, then brakes fully; the distance until it stands, and the speed
    /// after each braking step in `speeds` if given.
    Stop BrakeFrom50(int stepRate, float friction, bool lockWheels, std::vector<float>* speeds = nullptr) {
        StartEngine(nullptr);
        SetStepRate(stepRate);
        Ground(0.0f, friction);
        VehicleController* truck = Truck();
        // With this much torque the wheels lock, and the road's friction rather than the brakes
        // sets the distance.
        if (lockWheels) truck->brakeTorque = 200000.0f;
        engine->RunFor(1.0);
        // 14.5 m/s is 52.2 km/h, a little above the target, so the truck is already rolling freely
        // when it passes 50 km/h (13.89 m/s) and the brakes come on.
        truck->rigidbody()->SetVelocity({0, 0, 14.5f});
        const float target = 50.0f / 3.6f;
        for (int i = 0; i < 2000 && truck->rigidbody()->velocity().z > target; ++i) Steps(1);
        float startZ = truck->rigidbody()->position().z;
        truck->brakeInput = 1.0f;
        // Sixty simulated seconds at any step rate.
        for (int i = 0; i < 60 * stepRate; ++i) {
            Steps(1);
            if (speeds) speeds->push_back(truck->rigidbody()->velocity().z);
            // Returning here matters because a brake held at a standstill engages reverse, which
            // would shorten the measured distance.
            if (truck->rigidbody()->velocity().z < 0.02f)
                return {truck->rigidbody()->position().z - startZ, true};
        }
        return {truck->rigidbody()->position().z - startZ, false};
    }
};

TEST_F(BrakingTest, ServiceBrakesStopFrom50WithinTheLegalDistanceAtEveryStepRate) {
    std::vector<float> distances;
    for (int rate : {30, 50, 60}) {
        Stop s = BrakeFrom50(rate, 1.0f, false);
        ASSERT_TRUE(s.stopped) << rate;
        // Stopping from 13.89 m/s within 19.3 m takes a mean deceleration of 13.89² / (2 * 19.3),
        // about 5.0 m/s².
        EXPECT_LT(s.distance, 19.3f) << rate;
        distances.push_back(s.distance);
    }
    auto [lo, hi] = std::minmax_element(distances.begin(), distances.end());
    // The spread is relative to the shortest stop: if that were 15 m, the longest would have to
    // stay under 16.5 m.
    EXPECT_LT((*hi - *lo) / *lo, 0.10f);
}

TEST_F(BrakingTest, LockedWheelsStopAsTheRoadsFrictionAllows) {
    std::vector<float> distances;
    for (int rate : {30, 50, 60}) {
        Stop s = BrakeFrom50(rate, 0.8f, true);
        ASSERT_TRUE(s.stopped) << rate;
        // 12.3 m is v² / (2 * friction * g) = 13.89² / (2 * 0.8 * 9.81). The window of 5 percent
        // runs from about 11.7 to 12.9 m.
        EXPECT_LT(s.distance, 12.3f * 1.05f) << rate;
        EXPECT_GT(s.distance, 12.3f * 0.95f) << rate;  // no grip beyond the road's
        distances.push_back(s.distance);
    }
    auto [lo, hi] = std::minmax_element(distances.begin(), distances.end());
    EXPECT_LT((*hi - *lo) / *lo, 0.10f);
}

TEST_F(BrakingTest, LockedWheelsKeepTheRoadsGripDownToWalkingPaceAtEveryStepRate) {
    for (int rate : {30, 50, 60}) {
        std::vector<float> speeds;
        ASSERT_TRUE(BrakeFrom50(rate, 0.8f, true, &speeds).stopped) << rate;
        // From 8 m/s to 1.5 m/s, where the tyre skids fully: 0.8 g, less a little for pitching.
        auto from = std::find_if(speeds.begin(), speeds.end(), [](float v) { return v < 8.0f; });
        auto to = std::find_if(from, speeds.end(), [](float v) { return v < 1.5f; });
        // Both iterators are dereferenced below. If no speed fell below 8 m/s, `from` is the end
        // and so is `to`, so this one check covers both.
        ASSERT_NE(to, speeds.end()) << rate;
        // There is one speed per step, so the iterator distance divided by the rate is the time.
        float seconds = static_cast<float>(to - from) / static_cast<float>(rate);
        // The bound is about 7.46 m/s². Losing 6.5 m/s may thus take at most about 0.87 s, or 26
        // steps at 30 per second.
        EXPECT_GT((*from - *to) / seconds, 0.95f * 0.8f * 9.81f) << rate;
    }
}

TEST_F(DrivingFeelTest, HandbrakeCreepBarelyChangesWithTheStepRate) {
    for (int rate : {30, 60}) {
        StartEngine(nullptr);
        SetStepRate(rate);
        Ground(10.0f);
        VehicleController* truck = Truck(10.0f);
        truck->handbrakeInput = 1.0f;
        engine->RunFor(4.0);
        Vector3 start = truck->rigidbody()->position();
        engine->RunFor(60.0);
        // Each rate is held to the same limit of 1 cm in a minute; the two runs are not compared
        // with each other. Unlike the ramp test above, this counts movement in every direction.
        EXPECT_LT((truck->rigidbody()->position() - start).magnitude(), 0.01f) << rate;
    }
}

TEST_F(DrivingFeelTest, TopSpeedOnTheFlatIsThatOfATruck) {
    Ground();
    VehicleController* truck = Truck();
    truck->throttleInput = 1.0f;
    engine->RunFor(60.0);
    float kmh = Kmh(truck->speed());
    EXPECT_GE(kmh, 95.0f);
    EXPECT_LE(kmh, 125.0f);
    // Forward gears count from 1, so the number of ratios is also the number of the top gear.
    EXPECT_EQ(truck->gear(), static_cast<int>(truck->gearRatios.size()));
}

TEST_F(DrivingFeelTest, ALoadedTruckClimbingASixPercentGradeDoesNotHuntGears) {
    // A grade is rise over run, while Ground() wants degrees: 6 percent is about 3.43 degrees.
    float slope = std::atan(0.06f) * Mathf::Rad2Deg;
    Ground(slope);
    VehicleController* truck = Truck(slope);
    truck->throttleInput = 1.0f;
    // Shifts while pulling away are expected, so gears are watched only after 20 seconds.
    engine->RunFor(20.0);
    std::vector<double> shifts;
    int gear = truck->gear();
    for (int i = 0; i < 60 * 60; ++i) {
        engine->Tick();
        if (truck->gear() != gear) {
            shifts.push_back(Time::timeAsDouble());
            gear = truck->gear();
        }
    }
    // With no shift or just one there is no pair to compare, and the loop passes.
    for (std::size_t i = 1; i < shifts.size(); ++i) EXPECT_GE(shifts[i] - shifts[i - 1], 10.0) << i;
    EXPECT_GT(truck->speed(), 5.0f);  // it does climb
}

TEST_F(DrivingFeelTest, At150TheTruckNeverPassesThroughARoadOfThinTriangles) {
    // 400 m of road cut into sliver triangles 0.05 m wide and 8 m long.
    auto mesh = std::make_shared<PhysicsMesh>();
    // The vertex pairs run from z = -20 to z = 380, left before right.
    for (int i = 0; i <= 8000; ++i) {
        float z = -20.0f + 0.05f * static_cast<float>(i);
        mesh->vertices.push_back({-4, 0, z});
        mesh->vertices.push_back({4, 0, z});
        if (i > 0) {
            int a = 2 * (i - 1), b = a + 1, c = a + 2, d = a + 3;
            // Both triangles are wound to face up. `a` and `b` are the previous pair, `c` and `d`
            // the current one.
            mesh->triangles.insert(mesh->triangles.end(), {a, c, b, b, c, d});
        }
    }
    auto* road = GameObject::Create("Road");
    road->SetLayer(LayerMask::NameToLayer("Road"));
    road->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
    VehicleController* truck = Truck(0.0f, 0.0f, {0, 1.0f, 0});
    // At 41.7 m/s the truck covers about 0.69 m per tick, some 14 slivers, while it also falls at
    // 6 m/s onto the road.
    truck->rigidbody()->SetVelocity({0, -6.0f, 150.0f / 3.6f});
    float lowest = 10.0f;
    // Ends 10 m before the road does, so that driving off the end cannot pass for falling through.
    for (int i = 0; i < 8 * 60 && truck->rigidbody()->position().z < 370.0f; ++i) {
        engine->Tick();
        lowest = std::min(lowest, truck->rigidbody()->position().y);
    }
    EXPECT_GT(truck->rigidbody()->position().z, 200.0f);
    EXPECT_GT(lowest, -0.3f);  // at most the landing's squash past the bump stops
    EXPECT_NEAR(truck->rigidbody()->position().y, 0.0f, 0.05f);  // on its wheels on the road
}

TEST_F(DrivingFeelTest, AFullLockTurnAt20DoesNotRollTheTruck) {
    Ground();
    VehicleController* truck = Truck();
    engine->RunFor(1.0);
    truck->rigidbody()->SetVelocity({0, 0, 20.0f / 3.6f});
    truck->steerInput = 1.0f;
    float lowestUp = 1.0f;
    for (int i = 0; i < 10 * 60; ++i) {
        // Switching the throttle on and off holds the speed near 20 km/h, which the turn would
        // otherwise eat up.
        truck->throttleInput = truck->speed() < 20.0f / 3.6f ? 0.6f : 0.0f;
        engine->Tick();
        // The y of the truck's up vector is the cosine of its tilt, so 0.95 allows about 18
        // degrees.
        lowestUp = std::min(lowestUp, (truck->rigidbody()->rotation() * Vector3::up).y);
    }
    EXPECT_GT(lowestUp, 0.95f);
    EXPECT_GT(truck->rigidbody()->angularVelocity().y, 0.3f);  // it does turn, to the right
}

TEST_F(DrivingFeelTest, BrakingAtAStandstillEngagesReverse) {
    Ground();
    VehicleController* truck = Truck();
    engine->RunFor(1.0);
    truck->brakeInput = 1.0f;
    // One held brake first finishes any stop and then drives backwards; speed() is signed and
    // turns negative.
    engine->RunFor(5.0);
    EXPECT_EQ(truck->gear(), -1);
    EXPECT_LT(truck->speed(), -1.0f);
    truck->brakeInput = 0.0f;
    truck->throttleInput = 1.0f;
    engine->RunFor(6.0);  // the throttle brakes it, then drives forward again
    EXPECT_GT(truck->gear(), 0);
    EXPECT_GT(truck->speed(), 1.0f);
}

TEST_F(DrivingFeelTest, TheSameInputsGiveABitIdenticalTrajectory) {
    Ground();
    auto first = ScriptedDrive();
    // The second run needs a fresh engine and ground, as state left by the first would change its
    // path.
    StartEngine(nullptr);
    Ground();
    auto second = ScriptedDrive();
    ASSERT_EQ(first.size(), second.size());
    // Compares bytes instead of using a tolerance, so a difference in the last bit fails. The
    // sizes are asserted first to keep the read inside both vectors.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Vector3)), 0);
    // Index 598 is the position after frame 299, the last one with throttle. Two runs that stood
    // still would also be identical, so this rules that out.
    EXPECT_GT(first[598].magnitude(), 20.0f);  // it did drive
}

}  // namespace
}  // namespace kv::test
