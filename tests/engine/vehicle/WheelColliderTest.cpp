#include "platform/vehicle_physics.h"
#include "tests/support/SceneFixture.h"

#include <cmath>

namespace kv::test {
namespace {

class WheelColliderTest : public SceneFixture {
protected:
    /// A 1000 kg box on four default wheels, 0.8 m above `groundY`.
    Rigidbody* Cart(float groundY = 0.0f) {
        auto* cart = GameObject::Create("Cart");
        // 0.8 m is the default radius of 0.5 plus the suspension distance of 0.3, so the fully
        // extended wheels just reach the ground at the start.
        cart->transform()->SetPosition({0, groundY + 0.8f, 0});
        cart->AddComponent<BoxCollider>()->SetSize({1.6f, 0.4f, 3.0f});
        auto* rb = cart->AddComponent<Rigidbody>();
        rb->SetMass(1000.0f);
        // The order is rear left, front left, rear right, front right, which makes wheels[0] the
        // rear left one.
        for (float x : {-0.8f, 0.8f})
            for (float z : {-1.2f, 1.2f}) {
                auto* w = GameObject::Create("Wheel", cart->transform());
                w->transform()->SetLocalPosition({x, 0, z});
                wheels.push_back(w->AddComponent<WheelCollider>());
            }
        return rb;
    }
    void Ground() {
        auto mesh = std::make_shared<PhysicsMesh>();
        mesh->vertices = {{-500, 0, -500}, {500, 0, -500}, {500, 0, 500}, {-500, 0, 500}};
        // Both triangles are wound to face up, toward the cart.
        mesh->triangles = {0, 2, 1, 0, 3, 2};
        GameObject::Create("Ground")->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
    }
    GameObject* GroundBox() {
        auto* ground = GameObject::Create("GroundBox");
        // The box is 1 m high, so its top is at y = 0. The object is returned so that a test can
        // destroy it.
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
        return ground;
    }
    std::vector<WheelCollider*> wheels;
};

TEST(WheelColliderDefaults, AreTheOnesTheTrucksAreTunedOn) {
    WheelCollider w;
    EXPECT_FLOAT_EQ(w.mass, 20.0f);
    EXPECT_FLOAT_EQ(w.radius, 0.5f);
    EXPECT_FLOAT_EQ(w.wheelDampingRate, 0.25f);
    EXPECT_FLOAT_EQ(w.suspensionDistance, 0.3f);
    EXPECT_FLOAT_EQ(w.suspensionSpring.targetPosition, 0.5f);
    EXPECT_FLOAT_EQ(w.forwardFriction.extremumSlip, 0.4f);
    EXPECT_FLOAT_EQ(w.forwardFriction.asymptoteValue, 0.5f);
    EXPECT_FLOAT_EQ(w.sidewaysFriction.extremumSlip, 0.2f);
    EXPECT_FLOAT_EQ(w.sidewaysFriction.asymptoteSlip, 0.5f);
    EXPECT_FLOAT_EQ(w.sidewaysFriction.asymptoteValue, 0.75f);
    // The curve: zero at no slip, the extremum at its slip, the asymptote beyond.
    EXPECT_FLOAT_EQ(w.forwardFriction.Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(w.forwardFriction.Evaluate(0.4f), 1.0f);
    // Slip counts by its size: -2 lies past the asymptote and gives the same positive 0.5 as +2
    // would.
    EXPECT_FLOAT_EQ(w.forwardFriction.Evaluate(-2.0f), 0.5f);
}

TEST_F(WheelColliderTest, RestsAtTheSpringsTargetAndRollsAtTheRoadsSpeed) {
    Ground();
    Rigidbody* cart = Cart();
    engine->RunFor(3.0);
    for (auto* w : wheels) {
        EXPECT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->compression(), 0.5f, 0.02f);
        // A quarter of the 1000 kg cart, as the wheels are placed evenly around its centre.
        EXPECT_NEAR(w->sprungMass(), 250.0f, 1.0f);
        Vector3 p;
        Quaternion q;
        w->GetWorldPose(p, q);
        EXPECT_NEAR(p.y, 0.5f, 0.01f);  // the wheel's centre one radius above the road
    }
    cart->SetVelocity({0, 0, 5.0f});
    // Gives the wheels time to spin up to the road's speed after the sudden push.
    engine->RunFor(1.0);
    WheelHit hit;
    ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    // Speed over radius is rad/s, turned into turns per minute: 5 m/s on a 0.5 m wheel is 10
    // rad/s, about 95.5 rpm. The cart's present speed is used because it may have changed since it
    // was set.
    EXPECT_NEAR(wheels[0]->rpm(), cart->velocity().z / 0.5f * 60.0f / (2.0f * Mathf::PI), 2.0f);
}

TEST_F(WheelColliderTest, TheLoadPushesADynamicGroundBody) {
    auto* platform = GameObject::Create("Platform");
    platform->transform()->SetPosition({0, -0.5f, 0});
    platform->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
    auto* body = platform->AddComponent<Rigidbody>();
    body->SetMass(5000.0f);
    // Without gravity of its own, the platform moves down only if the wheels pass their load on to
    // it.
    body->SetUseGravity(false);
    Cart();
    engine->RunFor(0.5);
    // The full weight of 9810 N on 5000 kg would give about 0.98 m/s in half a second; the limit
    // leaves room for the springs to take up the load.
    EXPECT_LT(body->velocity().y, -0.3f);  // the cart's weight, and nothing else, presses it down
}

TEST_F(WheelColliderTest, AKeptHitNoLongerNamesAGroundDestroyedSinceTheStep) {
    GameObject* ground = GroundBox();
    Cart();
    engine->RunFor(1.0);
    WheelHit hit;
    ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
    // Shows that the hit did name the ground before, so the empty collider below comes from the
    // destruction.
    ASSERT_TRUE(hit.collider);
    Object::DestroyImmediate(ground);
    // No step has run since: the wheel still reports its last contact, but not a freed collider.
    ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
    // Both ways of testing for a missing object must agree, the conversion to bool and the
    // comparison with nullptr.
    EXPECT_FALSE(hit.collider);
    EXPECT_EQ(hit.collider, nullptr);
}

// What a ray wheel stands on, under a cart of 1000 kg: a slab 0.35 m up, with the ground below out
// of the wheels' reach. Bodies lighter than the cart carry nothing; triggers and layers outside
// the wheels' mask are not seen.
TEST_F(WheelColliderTest, StandsOnWhatCanCarryItAndSeesThroughTheRest) {
    struct Slab {
        const char* what;
        float mass;  // 0: no rigid body
        bool kinematic, trigger, maskedOut, carries;
    };
    const Slab slabs[] = {
        {"static collider", 0, false, false, false, true},
        {"heavier body", 5000, false, false, false, true},
        {"lighter body", 200, false, false, false, false},
        {"light kinematic body", 200, true, false, false, true},
        {"trigger", 0, false, true, false, false},
        {"layer outside the mask", 0, false, false, true, false},
    };
    const int hidden = 9;
    for (const Slab& c : slabs) {
        StartEngine(nullptr);
        wheels.clear();
        Ground();
        auto* slab = GameObject::Create("Slab");
        slab->transform()->SetPosition({0, 0.3f, 0});
        if (c.maskedOut) slab->SetLayer(hidden);
        auto* box = slab->AddComponent<BoxCollider>();
        box->SetSize({6, 0.1f, 6});
        box->SetIsTrigger(c.trigger);
        if (c.mass > 0) {
            auto* rb = slab->AddComponent<Rigidbody>();
            rb->SetMass(c.mass);
            rb->SetUseGravity(false);
            rb->SetIsKinematic(c.kinematic);
        }
        Cart(0.3f);
        for (auto* w : wheels) w->layerMask = ~(1 << hidden);
        engine->RunFor(0.1);
        for (auto* w : wheels) {
            WheelHit hit;
            bool onSlab = w->GetGroundHit(hit) && hit.collider.get() == box;
            EXPECT_EQ(onSlab, c.carries) << c.what;
        }
    }
}

}  // namespace
}  // namespace kv::test
