/*
 * Runs bodies, colliders, triggers and ray queries through whole engine frames and checks the
 * outcome against numbers that can be worked out by hand. The fixture builds the usual slab and
 * ball, and Recorder components attached to either side of a contact log the messages that reach
 * them. Most scenes are set up first and then run for a fixed simulated time, so start positions,
 * speeds and durations belong together: changing one can move an event out of the time the test
 * watches. The last test plays one scene in two engines in turn and compares the results bit for
 * bit.
 */
#include "platform/physics.h"
#include "tests/support/SceneFixture.h"

#include <cstring>

namespace kv::test {
namespace {

class PhysicsTest : public SceneFixture {
protected:
    // y is the height of the top surface, not of the centre: the box is 1 high and sits half a
    // unit lower, so y = 0 fills -1 to 0.
    GameObject* Ground(float y = 0.0f, int layer = 0) {
        auto* g = GameObject::Create("Ground");
        g->SetLayer(layer);
        g->transform()->SetPosition({0, y - 0.5f, 0});
        g->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
        return g;
    }
    // The position is the ball's centre, so with the default radius it rests on Ground() at y =
    // 0.5.
    Rigidbody* Ball(const Vector3& at, float radius = 0.5f) {
        auto* b = GameObject::Create("Ball");
        b->transform()->SetPosition(at);
        b->AddComponent<SphereCollider>()->SetRadius(radius);
        auto* rb = b->AddComponent<Rigidbody>();
        return rb;
    }
};

TEST_F(PhysicsTest, FallingBodyLandsOnTheGroundAndRests) {
    Ground();
    Rigidbody* ball = Ball({0, 5, 0});
    engine->RunFor(0.5);
    float midway = ball->transform()->position().y;
    // Half a second of free fall covers 0.5 * 9.81 * 0.25, about 1.23. Using 0.2 in place of 0.25
    // asks for only 0.98 and leaves room for the stepping.
    EXPECT_LT(midway, 5.0f - 0.5f * 9.81f * 0.2f);  // falling under gravity
    engine->RunFor(3.0);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.03f);
    EXPECT_LT(ball->velocity().magnitude(), 0.01f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushesOthers) {
    Ground();
    auto* pusher = GameObject::Create("Pusher");
    pusher->transform()->SetPosition({-3, 0.5f, 0});
    pusher->AddComponent<BoxCollider>();
    pusher->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Rigidbody* ball = Ball({0, 0.5f, 0});
    for (int i = 0; i < 120; ++i) {
        // The last i is 119, which puts the pusher at -3 + 5.95 = 2.95; a ball that was not pushed
        // would still be at 0.
        pusher->transform()->SetPosition({-3.0f + 0.05f * static_cast<float>(i), 0.5f, 0});
        engine->Tick();
    }
    EXPECT_NEAR(pusher->transform()->position().x, 2.95f, 1e-4f);  // physics did not move it back
    EXPECT_GT(ball->transform()->position().x, 3.0f);
}

// Logs enter, exit and hit messages in the order they arrive, with the name of the other object.
// Stays are only counted, since their number depends on how many physics steps the contact lasts.
struct Recorder : Component {
    std::vector<std::string> events;
    void OnTriggerEnter(Collider& other) override { events.push_back("enter " + other.gameObject()->name()); }
    void OnTriggerStay(Collider&) override { ++stays; }
    void OnTriggerExit(Collider& other) override { events.push_back("exit " + other.gameObject()->name()); }
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("hit " + c.gameObject->name());
        // front() on an empty vector is undefined, so without contacts the normal keeps its
        // earlier value.
        if (!c.contacts.empty()) normal = c.contacts.front().normal;
    }
    int stays = 0;
    Vector3 normal;
};

TEST_F(PhysicsTest, TriggerEnterAndExitComeInPairsToBothSides) {
    auto* zone = GameObject::Create("Zone");
    zone->transform()->SetPosition({0, 0, 0});
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetSize({2, 2, 2});
    box->SetIsTrigger(true);
    auto* zoneLog = zone->AddComponent<Recorder>();

    Rigidbody* ball = Ball({-5, 0, 0}, 0.25f);
    ball->SetUseGravity(false);
    auto* ballLog = ball->gameObject()->AddComponent<Recorder>();
    // At speed 5 the ball touches the zone when its centre is at -1.25, after 0.75 s, and leaves
    // at 1.25, after 1.25 s. That half second is about 25 physics steps of 0.02 s, hence more than
    // 10 stays.
    ball->SetVelocity({5, 0, 0});
    engine->RunFor(2.5);

    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Ball", "exit Ball"}));
    EXPECT_EQ(ballLog->events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
    EXPECT_GT(zoneLog->stays, 10);
    EXPECT_NEAR(ball->velocity().x, 5.0f, 1e-4f);  // a trigger does not stop it
}

TEST_F(PhysicsTest, ABodyOfTwoCollidersEntersATriggerOnceAndLeavesWhenItsLastColliderDoes) {
    auto* zone = GameObject::Create("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetSize({2, 2, 2});
    box->SetIsTrigger(true);
    auto* zoneLog = zone->AddComponent<Recorder>();

    // A cab and a chassis one behind the other, both in the zone for a while.
    auto* truck = GameObject::Create("Truck");
    truck->transform()->SetPosition({-6, 0, 0});
    // The cab reaches the zone after 0.78 s and the chassis after 1.02 s; they leave at 1.38 s and
    // 1.62 s. Both are inside from 1.02 to 1.38 s, which is what tells one body entering from two
    // colliders entering.
    for (auto [name, x] : {std::pair{"Cab", 0.6f}, std::pair{"Chassis", -0.6f}}) {
        auto* part = GameObject::Create(name, truck->transform());
        part->transform()->SetLocalPosition({x, 0, 0});
        part->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
        part->AddComponent<Recorder>();
    }
    auto* rb = truck->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    auto* truckLog = truck->AddComponent<Recorder>();
    rb->SetVelocity({5, 0, 0});
    engine->RunFor(2.5);

    // The object with the Rigidbody hears of the zone once for the whole body, and each part once
    // for its own collider.
    EXPECT_EQ(truckLog->events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
    for (const char* part : {"Cab", "Chassis"})
        EXPECT_EQ(truck->transform()->Find(part)->gameObject()->GetComponent<Recorder>()->events,
                  (std::vector<std::string>{"enter Zone", "exit Zone"}))
            << part;
    // The zone is told collider by collider, so it gets four messages and none named after the
    // truck.
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Cab", "enter Chassis", "exit Cab", "exit Chassis"}));
}

TEST_F(PhysicsTest, CollisionEnterReachesBothObjectsOnce) {
    auto* ground = Ground();
    auto* groundLog = ground->AddComponent<Recorder>();
    Rigidbody* ball = Ball({0, 2, 0});
    auto* ballLog = ball->gameObject()->AddComponent<Recorder>();
    engine->RunFor(3.0);
    // The ball goes on lying on the ground after it lands, yet the contact is reported as entered
    // just once.
    EXPECT_EQ(groundLog->events, (std::vector<std::string>{"hit Ball"}));
    EXPECT_EQ(ballLog->events, (std::vector<std::string>{"hit Ground"}));
    EXPECT_GT(ballLog->normal.y, 0.9f);  // pointing from the ground toward the ball
}

TEST_F(PhysicsTest, RaycastsFilterByLayerMask) {
    int road = LayerMask::NameToLayer("Road");
    int traffic = LayerMask::NameToLayer("Traffic");
    ASSERT_EQ(traffic, 6);
    ASSERT_EQ(LayerMask::NameToLayer("Default"), 0);
    ASSERT_EQ(LayerMask::NameToLayer("UI"), 5);
    // An unknown name gives -1, which must not go into 1 << layer: shifting by a negative amount
    // is undefined.
    ASSERT_EQ(LayerMask::NameToLayer("Nonsense"), -1);
    Ground(0.0f, road);
    auto* car = GameObject::Create("Car");
    car->SetLayer(traffic);
    car->transform()->SetPosition({0, 1, 0});
    car->AddComponent<BoxCollider>();

    struct Case {
        int mask;
        const char* hit;
        float distance;
    };
    // The rays start at y = 10. The car's top is at 1.5, giving 8.5, and the ground's is at 0,
    // giving 10. With the road mask the ray passes through the car; on layer 0 there is nothing to
    // hit.
    for (auto c : {Case{Physics::AllLayers, "Car", 8.5f}, Case{1 << road, "Ground", 10.0f},
                   Case{LayerMask::GetMask({"Road", "Traffic"}), "Car", 8.5f}, Case{1 << 0, nullptr, 0}}) {
        RaycastHit hit;
        bool any = Physics::Raycast({0, 10, 0}, Vector3::down, hit, 100.0f, c.mask);
        if (!c.hit) {
            EXPECT_FALSE(any) << c.mask;
            continue;
        }
        ASSERT_TRUE(any) << c.mask;
        EXPECT_EQ(hit.collider->gameObject()->name(), c.hit);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    }
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down, 5.0f, Physics::AllLayers));  // too short
    // A zero direction counts as a miss.
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::zero, 100.0f, Physics::AllLayers));

    RaycastHit swept;
    // At x = 3 the sweep clears the car. The distance is how far the centre travels, so it ends
    // one radius above the ground: 10 - 0.5 = 9.5.
    ASSERT_TRUE(Physics::SphereCast({3, 10, 0}, 0.5f, Vector3::down, swept, 100.0f, 1 << road));
    EXPECT_NEAR(swept.distance, 9.5f, 0.02f);
    EXPECT_TRUE(Physics::CheckSphere({0, 1, 0}, 0.1f, 1 << traffic));
    EXPECT_FALSE(Physics::CheckSphere({0, 1, 0}, 0.1f, 1 << road));
    // This sphere spans y from -0.2 to 0.6 and so reaches both the ground's top at 0 and the car's
    // underside at 0.5.
    auto near = Physics::OverlapSphere({0, 0.2f, 0}, 0.4f);
    EXPECT_EQ(near.size(), 2u);
}

TEST_F(PhysicsTest, TheLayerMatrixStopsCollisionsBetweenIgnoredLayers) {
    int traffic = LayerMask::NameToLayer("Traffic");
    // Set in one order and read back in the other: the pair is symmetric.
    Physics::IgnoreLayerCollision(traffic, 0);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, traffic));
    Ground();
    Rigidbody* ball = Ball({0, 2, 0});
    ball->gameObject()->SetLayer(traffic);
    engine->RunFor(1.5);
    // Free fall for 1.5 s from y = 2 ends near -9, while a ball held by the ground would stay at
    // 0.5.
    EXPECT_LT(ball->transform()->position().y, -3.0f);  // fell through
}

TEST_F(PhysicsTest, ConcaveMeshColliderHoldsABody) {
    auto mesh = std::make_shared<PhysicsMesh>();
    mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    // Index 99 is beyond the four vertices. The two good triangles must still carry the bodies,
    // and the log must mention the bad one.
    mesh->triangles = {0, 2, 1, 0, 3, 2, 0, 1, 99};  // the last one is broken and left out
    auto* ground = GameObject::Create("Mesh");
    ground->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down, 10.0f, Physics::AllLayers));
    auto* hull = GameObject::Create("Hull");
    hull->transform()->SetPosition({0, 3, 0});
    auto* convex = hull->AddComponent<MeshCollider>();
    auto cube = std::make_shared<PhysicsMesh>();
    // Only the eight corners of a unit cube, without triangles: the convex shape is made from the
    // points, and its half height makes the hull rest at 0.5.
    for (float x : {-0.5f, 0.5f})
        for (float y : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f}) cube->vertices.push_back({x, y, z});
    convex->SetSharedMesh(cube);
    convex->SetConvex(true);
    hull->AddComponent<Rigidbody>();
    Rigidbody* ball = Ball({3, 3, 0});
    engine->RunFor(3.0);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(hull->transform()->position().y, 0.5f, 0.05f);
    EXPECT_TRUE(Logged("out of range"));
}

TEST_F(PhysicsTest, InterpolatedBodyIsShownBetweenSteps) {
    Rigidbody* ball = Ball({0, 0, 0});
    ball->SetUseGravity(false);
    ball->interpolation = RigidbodyInterpolation::Interpolate;
    ball->SetVelocity({1, 0, 0});
    engine->SetFrameDelta(0.005);  // four frames per physics step
    engine->RunFor(1.0);
    std::vector<float> shown;
    for (int i = 0; i < 8; ++i) {
        engine->Tick();
        shown.push_back(ball->transform()->position().x);
    }
    // At speed 1 the body advances 0.02 per physics step, so the shown position should move about
    // 0.005 a frame. Without interpolation it would stand still between steps and fail this strict
    // comparison.
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]);  // moves every frame
    // Interpolation shows a place between steps already taken, so the transform may trail the body
    // but not run ahead of it.
    EXPECT_LE(shown.back(), ball->position().x + 1e-5f);
}

TEST_F(PhysicsTest, RotationConstraintsAndForceModes) {
    Rigidbody* ball = Ball({0, 0, 0});
    ball->SetUseGravity(false);
    ball->SetMass(2.0f);
    ball->AddForce({4, 0, 0}, ForceMode::Impulse);
    // An impulse is divided by the mass, 4 / 2 = 2, and shows in the velocity before any step has
    // run. The velocity change below ignores the mass and adds 1.
    EXPECT_NEAR(ball->velocity().x, 2.0f, 1e-5f);
    ball->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(ball->velocity().x, 3.0f, 1e-5f);
    ball->SetConstraints(FreezeRotation);
    ball->AddTorque({0, 10, 0}, ForceMode::Impulse);
    engine->RunFor(0.1);
    EXPECT_NEAR(ball->angularVelocity().y, 0.0f, 1e-6f);
}

// Drops five boxes, each turned differently, onto a slab tilted by 10 degrees and returns their
// positions after each of 240 frames, 1200 in all. They start 0.7 apart but are 1 wide, so they
// can land on one another, where a small difference would soon grow. Objects are created without
// naming an engine, so the one passed in must be the current one.
std::vector<Vector3> Trajectory(Engine& engine) {
    auto* g = GameObject::Create("G");
    g->transform()->SetPosition({0, -0.5f, 0});
    g->transform()->SetRotation(Quaternion::Euler({0, 0, 10}));
    g->AddComponent<BoxCollider>()->SetSize({50, 1, 50});
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 5; ++i) {
        auto* b = GameObject::Create("B");
        b->transform()->SetPosition({static_cast<float>(i) * 0.7f, 3.0f + static_cast<float>(i), 0});
        b->transform()->SetRotation(Quaternion::Euler({static_cast<float>(i) * 17.0f, 5, 0}));
        b->AddComponent<BoxCollider>()->SetSize({1, 0.5f, 2});
        bodies.push_back(b->AddComponent<Rigidbody>());
    }
    std::vector<Vector3> out;
    for (int f = 0; f < 240; ++f) {
        engine.Tick();
        for (auto* b : bodies) out.push_back(b->transform()->position());
    }
    return out;
}

TEST_F(PhysicsTest, SameInputsGiveABitIdenticalTrajectory) {
    std::vector<Vector3> first = Trajectory(*engine);
    // A new engine gives the second pass an empty world; the first pass is kept as plain
    // positions, which do not depend on its objects.
    StartEngine(nullptr);
    std::vector<Vector3> second = Trajectory(*engine);
    ASSERT_EQ(first.size(), second.size());
    // Compares the bytes, without any tolerance. The size check above has to stop the test first,
    // or this could read past the shorter vector.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Vector3)), 0);
}

}  // namespace
}  // namespace kv::test
