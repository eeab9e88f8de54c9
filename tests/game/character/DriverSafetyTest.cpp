/*
 * Checks how a driver on foot stands up to violent physics. One test drives a truck slowly past
 * the driver at several sideways offsets and watches its top speed and height. The other sets
 * absurd velocities on the driver's body, checks that they are cut down, then checks that ordinary
 * walking still goes at its usual pace.
 */
#include "content/trucks/TruckPhysics.h"
#include "tests/game/character/WalkingFixture.h"

#include <cmath>

namespace kv::test {
namespace {

class DriverSafetyTest : public WalkingFixture {
protected:
    /// A bare truck standing on the ground at `at`, facing +z.
    VehicleController* Truck(Vector3 at) {
        auto* root = GameObject::Create("Truck");
        root->transform()->SetPosition(at + Vector3{0, 0.02f, 0});
        return AddTruckPhysics(root);
    }
    // Clears the velocity too, so motion left from the case before does not carry into the next.
    void PutDriver(Vector3 at) {
        body->SetPosition(at);
        body->SetVelocity(Vector3::zero);
    }
};

// Beside the front wheels, where their casts reach out past the body.
TEST_F(DriverSafetyTest, ATruckCreepingPastTheDriverNeverFlingsIt) {
    for (float x : {-1.3f, -1.45f, -1.6f, -1.75f}) {
        VehicleController* truck = Truck({0, 0, -10});
        engine->RunFor(1.0);
        PutDriver({x, 0, 0});
        float fastest = 0.0f;
        for (int i = 0; i < 8 * 60; ++i) {
            // Throttle is given only below 2 m/s, so the truck keeps creeping instead of gathering
            // speed over the run.
            truck->throttleInput = truck->speed() < 2.0f ? 0.3f : 0.0f;
            engine->Tick();
            fastest = std::max(fastest, body->velocity().magnitude());
        }
        EXPECT_LT(fastest, 8.0f) << x;
        EXPECT_GT(Position().y, -0.2f) << x;  // not pressed through the ground
        GameObject::DestroyImmediate(truck->gameObject());
    }
}

TEST_F(DriverSafetyTest, AKickNoPersonCouldTakeIsCutToWhatOneReachesWithinAStep) {
    struct Case {
        Vector3 kick;  // m/s
        float most;    // m/s after one step
    };
    // The last kick is 500 m/s in all (300 and 400 at right angles), and the check is on the whole
    // vector, not on each axis.
    for (Case c : {Case{{515, 0, 0}, CharacterController::kMaxGroundSpeed}, Case{{0, 300, 0}, CharacterController::kMaxGroundSpeed},
                   Case{{0, -200, 0}, CharacterController::kMaxFallSpeed}, Case{{300, 0, 400}, CharacterController::kMaxGroundSpeed}}) {
        PutDriver({0, 0, 0});
        body->SetVelocity(c.kick);
        engine->Tick(Time::fixedDeltaTime());
        engine->Tick(Time::fixedDeltaTime());
        EXPECT_LE(body->velocity().magnitude(), c.most + 0.5f) << c.kick.x << "," << c.kick.y << "," << c.kick.z;
        EXPECT_TRUE(Logged("held to what a person reaches"));
    }
    PutDriver({0, 0, 0});
    // The same body must recover from the kicks: it rests, gets half a second to reach full pace,
    // then has to cover about 4 m in one second.
    engine->RunFor(0.5);
    Hold(0, 1);  // walking is untouched
    engine->RunFor(0.5);
    Vector3 from = Position();
    engine->RunFor(1.0);
    EXPECT_NEAR(Vector3::Distance(Position(), from), 4.0f, 0.3f);
}

}  // namespace
}  // namespace kv::test
