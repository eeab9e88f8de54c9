#include "game/vehicle/MudController.h"
#include "game/vehicle/VehicleMud.h"
#include "platform/physics.h"
#include "tests/game/customisation/GarageFixture.h"

namespace kv::test {
namespace {

// A truck of the real templates in the play scene, passed through a mud volume by hand: the
// trigger messages are what the physics sends when the body enters and leaves it.
class MudTest : public GarageFixture {
protected:
    void SetUp() override {
        Boot();
        OpenPlay("Offline");
        truck = GameObject::FindWithTag("Player");
        ASSERT_TRUE(truck);
        mud = truck->GetComponent<MudController>();
        auto* volume = GameObject::Create("MudPool");
        volume->SetTag("Mud");
        pool = volume->AddComponent<BoxCollider>();
        pool->SetIsTrigger(true);
        volume->transform()->SetPosition({0, -50, 0});  // far from everything: only our messages count
    }
    float Dirt() const { return mud->vehicleMaterial->GetFloat("_MudAmount"); }
    GameObject* truck = nullptr;
    MudController* mud = nullptr;
    BoxCollider* pool = nullptr;
};

TEST_F(MudTest, AOneSecondPassEndsFullyDirtyAndWashesOffInAboutFiftySeconds) {
    float start = Time::time();
    mud->OnTriggerEnter(*pool);
    engine->RunFor(1.0);
    mud->OnTriggerExit(*pool);
    EXPECT_NEAR(Dirt(), 0.1f, 0.01f);
    // 0.08 a second while both run; the dirtying stops once fully dirty, the washing goes on.
    float peak = 0.0f;
    // The peak is kept as it goes because washing starts to lower the value again right after it
    // is full.
    engine->RunUntil([&] {
        peak = std::max(peak, Dirt());
        return peak >= 1.0f;
    }, 60 * 15);
    EXPECT_FLOAT_EQ(peak, 1.0f);
    // After the first second 0.9 is left, at 0.1 gained less 0.02 washed off per second: 0.9 /
    // 0.08 = 11.25 s, so about 12.25 s in total.
    EXPECT_NEAR(Time::time() - start, 1.0f + 0.9f / 0.08f, 0.1f);
    EXPECT_TRUE(Logged("kenalumpur"));
    engine->RunFor(25.0);
    EXPECT_NEAR(Dirt(), 0.5f, 0.01f);
    // Washing at 0.02 a second has removed 0.99 after 49.5 s, so a trace is left; one more second
    // takes it to zero, where it stops.
    engine->RunFor(24.5);
    EXPECT_GT(Dirt(), 0.0f);
    engine->RunFor(1.0);
    EXPECT_FLOAT_EQ(Dirt(), 0.0f);
}

TEST_F(MudTest, TwoEntriesDirtyTwiceAsFastAndOtherTriggersDoNothing) {
    auto* road = GameObject::Create("Puddle")->AddComponent<BoxCollider>();
    road->SetIsTrigger(true);
    mud->OnTriggerEnter(*road);
    engine->RunFor(1.0);
    EXPECT_FLOAT_EQ(Dirt(), 0.0f);
    mud->OnTriggerEnter(*pool);
    mud->OnTriggerEnter(*pool);
    engine->RunFor(2.0);
    // Two entries at 0.1 a second each over 2 s give 0.4. There has been no exit, so nothing is
    // washed off yet.
    EXPECT_NEAR(Dirt(), 0.4f, 0.01f);
}

TEST_F(MudTest, TheMenusDisplayTruckIsAlwaysClean) {
    mud->OnTriggerEnter(*pool);
    engine->RunFor(3.0);
    ASSERT_TRUE(engine->LoadSceneNow("Menu"));
    engine->Tick();
    auto* display = Get<MudController>("Truck_0");
    ASSERT_TRUE(display && display->vehicleMaterial);
    EXPECT_FLOAT_EQ(display->vehicleMaterial->GetFloat("_MudAmount"), 0.0f);
}

TEST_F(MudTest, SprayOnlyOnMudGroundFasterThanTheThreshold) {
    auto* spray = truck->GetComponent<VehicleMud>();
    auto* body = truck->GetComponent<Rigidbody>();
    auto* ground = GameObject::Create("MudGround");
    ground->SetTag("Mud");
    auto* floor = ground->AddComponent<BoxCollider>();
    floor->SetSize({200, 1, 200});
    // The box is 1 high and centred 0.5 below the truck's position, which puts its top level with
    // that position.
    ground->transform()->SetPosition(truck->transform()->position() + Vector3{0, -0.5f, 0});
    engine->RunFor(1.5);  // settle on it
    ASSERT_TRUE(spray->OnMud());
    struct Case {
        // With the 3.2 scale these are figures of 6.4, 10 and 19.2. The middle one sits right at
        // the threshold of 10 and must not spray yet.
        float speed;  // m/s forward
        bool sprays;
    } cases[] = {{2.0f, false}, {10.0f / 3.2f, false}, {6.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        body->SetVelocity(truck->transform()->forward() * c.speed);
        engine->Tick();
        EXPECT_EQ(spray->MudFL->isEmitting(), c.sprays);
        EXPECT_EQ(spray->MudRR->isEmitting(), c.sprays);
    }
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// The first map's mud area, driven through at speed with the truck's own colliders.
class MudAreaTest : public GarageFixture {
protected:
    void SetUp() override {
        Boot();
        OpenPlay("Offline");
        engine->RunFor(3.0);
        truck = GameObject::FindWithTag("Player");
        ASSERT_TRUE(truck);
        mud = truck->GetComponent<MudController>();
        spray = truck->GetComponent<VehicleMud>();
        body = truck->GetComponent<Rigidbody>();
    }
    GameObject* truck = nullptr;
    MudController* mud = nullptr;
    VehicleMud* spray = nullptr;
    Rigidbody* body = nullptr;
};

// Hears the mud volumes the truck's body enters and leaves, as its MudController does.
struct MudVisits : Component {
    std::vector<float> entered, left;
    void OnTriggerEnter(Collider& other) override {
        if (other.CompareTag("Mud")) entered.push_back(Time::time());
    }
    void OnTriggerExit(Collider& other) override {
        if (other.CompareTag("Mud")) left.push_back(Time::time());
    }
};

TEST_F(MudAreaTest, DrivingThroughTheFirstMudAreaSpraysAndDirtiesAtTheDesignedRates) {
    auto* visits = truck->AddComponent<MudVisits>();
    Transform* area = GameObject::Find("Mud0")->transform();
    const Vector3 start = area->position() + Vector3{-1.5f, 1.0f, -60.0f};  // the lane before it, facing it
    body->SetPosition(start);
    body->SetRotation(Quaternion::identity);
    truck->transform()->SetPositionAndRotation(start, Quaternion::identity);
    engine->RunFor(1.0);
    ASSERT_FALSE(spray->OnMud());

    // 12 m/s (a speed figure of 38.4) straight through the 80 m of mud in about 7 s, and out.
    bool onMud = false, sprayed = false;
    float twoSecondsIn = -1.0f, full = -1.0f;
    for (int i = 0; i < 60 * 15; ++i) {
        body->SetVelocity(truck->transform()->forward() * 12.0f);
        engine->Tick();
        onMud = onMud || spray->OnMud();
        sprayed = sprayed || (spray->MudFL->isEmitting() && spray->MudRR->isEmitting());
        if (twoSecondsIn < 0 && !visits->entered.empty() && Time::time() >= visits->entered[0] + 2.0f)
            twoSecondsIn = mud->mudAmount;
        if (full < 0 && mud->mudAmount >= 1.0f) full = Time::time();
    }
    EXPECT_TRUE(onMud);
    EXPECT_TRUE(sprayed);
    EXPECT_FALSE(spray->OnMud()) << "out on the road again";
    EXPECT_FALSE(spray->MudFL->isEmitting());
    ASSERT_EQ(visits->entered.size(), 1u) << "one pass, one entry";
    ASSERT_EQ(visits->left.size(), 1u);
    EXPECT_EQ(CountLogged("kenalumpur"), 1);
    EXPECT_NEAR(twoSecondsIn, 0.2f, 0.01f) << "0.1 a second while inside";

    // Parked back where it started, away from the next mud area.
    body->SetVelocity(Vector3::zero);
    body->SetPosition(start);
    truck->transform()->SetPosition(start);

    // Past the exit both sequences run (0.08 a second) until fully dirty; then 0.02 a second off.
    ASSERT_GT(full, visits->left[0]);
    const float inside = visits->left[0] - visits->entered[0];
    EXPECT_NEAR(full - visits->left[0], (1.0f - 0.1f * inside) / 0.08f, 0.1f);
    engine->RunFor(10.0);
    EXPECT_NEAR(mud->vehicleMaterial->GetFloat("_MudAmount"), 1.0f - 0.02f * (Time::time() - full), 0.01f);
    EXPECT_EQ(visits->entered.size(), 1u);
}

}  // namespace
}  // namespace kv::test
