#include "content/trucks/TruckPhysics.h"
#include "engine/core/EngineInternal.h"
#include "tests/support/SceneFixture.h"

#include <cmath>

namespace kv::test {
namespace {

// What went wrong in players' hands, each on flat test ground built here.
class TruckMishapTest : public SceneFixture {
protected:
    GameObject* Ground(Vector3 at = Vector3::zero) {
        auto* g = GameObject::Create("Ground");
        g->SetLayer(LayerMask::NameToLayer("Road"));
        g->transform()->SetPosition(at);
        g->AddComponent<MeshCollider>()->SetSharedMesh(PhysicsMesh::FlatGrid(80, 50.0f));
        return g;
    }
    VehicleController* Truck(Vector3 at = Vector3::zero) {
        auto* root = GameObject::Create("Truck");
        root->transform()->SetPosition(at + Vector3{0, 0.02f, 0});
        return AddTruckPhysics(root);
    }
    void SetStepRate(int perSecond) { engine->internal().fixedDeltaTime = 1.0 / perSecond; }
    /// Up to `kmh` on the flat, straight ahead through the gears, then the throttle off.
    void Cruise(VehicleController* truck, float kmh) {
        engine->RunFor(1.0);
        truck->throttleInput = 1.0f;
        for (int i = 0; i < 120 * 60 && truck->speed() < kmh / 3.6f; ++i) engine->Tick();
        ASSERT_GE(truck->speed(), kmh / 3.6f);
        truck->throttleInput = 0.0f;
    }
};

TEST_F(TruckMishapTest, LettingGoOfTheReversePedalCoastsToAStopWithinTenSeconds) {
    for (int rate : {30, 60}) {
        StartEngine(nullptr);
        SetStepRate(rate);
        Ground();
        VehicleController* truck = Truck();
        engine->RunFor(1.0);
        truck->brakeInput = 1.0f;  // brake, then reverse at full
        engine->RunFor(8.0);
        ASSERT_EQ(truck->gear(), -1) << rate;
        ASSERT_LT(truck->speed(), -4.0f) << rate;
        truck->brakeInput = 0.0f;
        float slowest = truck->speed();
        bool neverFaster = true;
        for (int i = 0; i < 10 * rate; ++i) {
            engine->Tick(1.0 / rate);
            neverFaster = neverFaster && truck->speed() >= slowest - 1e-3f;
            slowest = std::min(slowest, truck->speed());
        }
        EXPECT_TRUE(neverFaster) << rate;
        EXPECT_GT(truck->speed(), -0.05f) << rate;
        Vector3 stopped = truck->rigidbody()->position();
        engine->RunFor(10.0);
        EXPECT_LT((truck->rigidbody()->position() - stopped).magnitude(), 0.05f) << rate;  // and stays
    }
}

TEST_F(TruckMishapTest, LettingGoOfTheThrottleAt80SlowsTheTruckWithoutStoppingItDead) {
    Ground();
    VehicleController* truck = Truck();
    Cruise(truck, 80.0f);
    float before = truck->speed();
    engine->RunFor(5.0);
    float lost = (before - truck->speed()) * 3.6f;
    EXPECT_GT(lost, 4.0f);   // the engine holds it back
    EXPECT_LT(lost, 25.0f);  // but it coasts, it is not braked
}

TEST_F(TruckMishapTest, OneSecondOfFullLockAt95BendsThePathWithoutLeavingTheRoad) {
    Ground();
    VehicleController* truck = Truck();
    Cruise(truck, 95.0f);
    Vector3 headingBefore = truck->rigidbody()->rotation() * Vector3::forward;
    float hardest = 0.0f, lowestUp = 1.0f;
    Vector3 lastV = truck->rigidbody()->velocity();
    truck->steerInput = -1.0f;  // A held: full lock left on the input
    for (int i = 0; i < 60; ++i) {
        truck->throttleInput = truck->speed() < 95.0f / 3.6f ? 1.0f : 0.0f;
        engine->Tick();
        Vector3 v = truck->rigidbody()->velocity();
        Vector3 right = truck->rigidbody()->rotation() * Vector3::right;
        hardest = std::max(hardest, std::fabs(Vector3::Dot(v - lastV, right)) / Time::fixedDeltaTime());
        lowestUp = std::min(lowestUp, (truck->rigidbody()->rotation() * Vector3::up).y);
        lastV = v;
    }
    float turned = Vector3::Angle(headingBefore, truck->rigidbody()->rotation() * Vector3::forward);
    EXPECT_LT(hardest, 0.5f * 9.81f);  // well inside the grip and the roll-over
    EXPECT_GT(lowestUp, 0.98f);
    EXPECT_GT(turned, 3.0f);   // it does steer
    EXPECT_LT(turned, 15.0f);  // a lane change, not a spin
    EXPECT_FLOAT_EQ(truck->maxSteeringAngle(), 35.0f);  // what the cab's wheel is scaled by
}

TEST_F(TruckMishapTest, TheFullLockIsThereAtWalkingPaceAndNarrowsWithSpeed) {
    Ground();
    VehicleController* truck = Truck();
    engine->RunFor(1.0);
    struct Case {
        float kmh, least, most;  // the front wheels' reach, degrees
    };
    for (Case c : {Case{0, 35, 35}, Case{10, 35, 35}, Case{30, 12, 25}, Case{60, 3, 8}, Case{95, 1, 3.5f}}) {
        EXPECT_GE(truck->SteerLimitAt(c.kmh / 3.6f), c.least) << c.kmh;
        EXPECT_LE(truck->SteerLimitAt(c.kmh / 3.6f), c.most) << c.kmh;
        EXPECT_FLOAT_EQ(truck->SteerLimitAt(c.kmh / 3.6f), truck->SteerLimitAt(-c.kmh / 3.6f)) << c.kmh;  // reversing too
    }
}

TEST_F(TruckMishapTest, PlacedHighAboveTheRoadTheTruckLandsOnItInsteadOfFallingThrough) {
    struct Case {
        Vector3 road;  // where the ground is
        float height;  // m above it that the truck is let go
    };
    for (Case c : {Case{{0, 0, 0}, 1000.0f}, Case{{0, 0, 0}, 4999.0f}, Case{{4999, 0, 4999}, 4999.0f}, Case{{4999, 0, 0}, 20.0f}}) {
        StartEngine(nullptr);
        Ground(c.road);
        VehicleController* truck = Truck(c.road + Vector3{0, c.height, 0});
        float lowest = c.height, fastest = 0.0f;
        for (int i = 0; i < 60 * 60 && !(truck->wheels[0]->isGrounded() && truck->rigidbody()->velocity().magnitude() < 0.5f); ++i) {
            engine->Tick();
            lowest = std::min(lowest, truck->rigidbody()->position().y - c.road.y);
            fastest = std::max(fastest, truck->rigidbody()->velocity().magnitude());
        }
        engine->RunFor(3.0);
        EXPECT_GT(lowest, -0.6f) << c.height << " at " << c.road.x;  // through the road's surface, never past it
        EXPECT_NEAR(truck->rigidbody()->position().y, c.road.y, 0.1f) << c.height << " at " << c.road.x;
        if (c.height > 2000.0f) {
            EXPECT_GT(fastest, 150.0f);  // it did come down fast
        }
    }
}

// The wheels' casts reach 0.3 m past the body's sides: what stands there is no road to climb.
TEST_F(TruckMishapTest, BrushingTheSideOfAParkedCarOrABusNeitherLiftsNorRollsTheTruck) {
    struct Case {
        const char* what;
        float height;  // m, of the box beside the truck's path
        float gap;     // m from the truck's side to the box
        bool moving;   // a body of 2,000 kg (an AI car) rather than part of the scenery
    };
    for (Case c : {Case{"a low trailer", 1.0f, 0.1f, false}, Case{"a low car in traffic", 1.0f, 0.1f, true}, Case{"a parked car", 1.5f, 0.1f, false}, Case{"a bus", 3.0f, 0.05f, false}, Case{"a car in traffic", 1.5f, 0.1f, true},
                   Case{"a bus in traffic", 3.0f, 0.2f, true}}) {
        StartEngine(nullptr);
        Ground();
        VehicleController* truck = Truck();
        auto* box = GameObject::Create("Beside");
        box->SetLayer(LayerMask::NameToLayer("Traffic"));
        box->transform()->SetPosition({1.2f + c.gap + 0.9f, c.height * 0.5f + 0.01f, 40.0f});
        box->AddComponent<BoxCollider>()->SetSize({1.8f, c.height, 10.0f});
        if (c.moving) box->AddComponent<Rigidbody>()->SetMass(2000.0f);
        Cruise(truck, 25.0f);
        float lowestUp = 1.0f, highest = 0.0f;
        for (int i = 0; i < 6 * 60; ++i) {
            truck->throttleInput = truck->speed() < 25.0f / 3.6f ? 0.6f : 0.0f;
            engine->Tick();
            lowestUp = std::min(lowestUp, (truck->rigidbody()->rotation() * Vector3::up).y);
            highest = std::max(highest, truck->rigidbody()->position().y);
        }
        EXPECT_GT(truck->rigidbody()->position().z, 50.0f) << c.what;  // it went past
        EXPECT_GT(lowestUp, std::cos(3.0f * Mathf::Deg2Rad)) << c.what;
        EXPECT_LT(highest, 0.1f) << c.what;
    }
}

// The stance the garage allows (ride height -0.15 to 0.25 m) keeps a laden truck on its
// wheels across a 30 degree slope, 0.58 g sideways: a brush can't roll it by its weight alone.
TEST_F(TruckMishapTest, AcrossAThirtyDegreeSlopeTheTruckStandsAtEveryRideHeightTheGarageAllows) {
    const float tilt = 30.0f;
    struct Case {
        float front, rear;  // m the wheels are lowered, as the garage's "Height" sliders do
    };
    for (Case c : {Case{0, 0}, Case{0.25f, 0}, Case{0.25f, 0.25f}, Case{-0.15f, -0.15f}, Case{0.25f, -0.15f}}) {
        StartEngine(nullptr);
        auto* ground = GameObject::Create("Ground");
        ground->SetLayer(LayerMask::NameToLayer("Road"));
        ground->transform()->SetRotation(Quaternion::Euler(0, 0, tilt));
        auto* mesh = ground->AddComponent<MeshCollider>();
        mesh->SetSharedMesh(PhysicsMesh::FlatGrid(80, 50.0f));
        mesh->SetFriction(1.5f);  // it may not slide off first
        auto* root = GameObject::Create("Truck");
        root->transform()->SetPositionAndRotation(Quaternion::Euler(0, 0, tilt) * Vector3{0, 0.02f, 0}, Quaternion::Euler(0, 0, tilt));
        VehicleController* truck = AddTruckPhysics(root);
        for (std::size_t i = 0; i < truck->wheels.size(); ++i) {
            Transform* w = truck->wheels[i]->transform();
            w->SetLocalPosition(w->localPosition() - Vector3{0, i < 2 ? c.front : c.rear, 0});
        }
        truck->handbrakeInput = 1.0f;
        engine->RunFor(6.0);
        // Its lean across the slope beyond the slope's own (a pitch from the stance is no lean).
        float across = Vector3::Dot(truck->rigidbody()->rotation() * Vector3::right, ground->transform()->up());
        EXPECT_LT(std::fabs(std::asin(across)) * Mathf::Rad2Deg, 2.0f) << c.front << " / " << c.rear;
    }
}

}  // namespace
}  // namespace kv::test
