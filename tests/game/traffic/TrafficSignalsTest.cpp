/*
 * Runs the parts that surround a traffic car: the lights of a crossroads, the car that obeys them,
 * its horn, its height lock, its paint, and the hiding of far-off trucks. The components are
 * driven through engine ticks, and the tests steer them by writing timers, positions or flags
 * first and reading lamps, bodies and renderers afterwards. The lights and the cars meet in the
 * stop line: the junction's timer decides which approach is held, and a driver notices it by
 * physics queries, not by looking at the lamps. Tests that loop over set-ups restart the engine
 * for each one, so nothing carries over.
 */
#include "content/generated/GeneratedAssets.h"
#include "content/shapes/MeshShapes.h"
#include "content/traffic/TrafficCars.h"
#include "content/world/Crossroads.h"
#include "game/traffic/CarAIController.h"
#include "game/traffic/LiveryRandom.h"
#include "game/traffic/LockYPosition.h"
#include "game/traffic/Perempatan.h"
#include "game/traffic/PlayerCulling.h"
#include "game/traffic/TrafficManager.h"
#include "game/traffic/TrafficNode.h"
#include "game/traffic/hornSensor.h"
#include "platform/audio.h"
#include "platform/multiplayer.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "tests/support/SceneFixture.h"

#include <string>

namespace kv::test {
namespace {

class TrafficSignalsTest : public SceneFixture {
protected:
    GameObject* Ground() {
        auto* ground = GameObject::Create("Road");
        ground->SetLayer(LayerMask::NameToLayer("Road"));
        ground->AddComponent<MeshCollider>()->SetSharedMesh(PhysicsMesh::FlatGrid(40, 50.0f));
        return ground;
    }
    GameObject* Junction() {
        MapCrossroads c;
        c.id = "test";
        // Materials go in as pole, red lamp, green lamp. Both lamps share one name, so only their
        // place in the list tells them apart.
        auto pole = MakeMaterial("Pole", {0.3f, 0.3f, 0.3f, 1});
        return BuildCrossroads(c, nullptr, {pole, MakeMaterial("Lamp", {0.8f, 0.1f, 0.1f, 1}),
                                            MakeMaterial("Lamp", {0.1f, 0.8f, 0.2f, 1})});
    }
    static bool Lit(const Ref<GameObject>& lamp) {
        // An active lamp can still be dark, so the glow of its material is asked for as well.
        return lamp->activeSelf() && lamp->GetComponent<Renderer>()->material()->IsKeywordEnabled("_EMISSION");
    }
};

TEST_F(TrafficSignalsTest, EachApproachHas10sOfGreenInTurnWith3sOfRedEverywhereBetween) {
    auto* signals = Junction()->GetComponent<Perempatan>();
    const Ref<GameObject>* greens[] = {&signals->Hijau1, &signals->Hijau2, &signals->Hijau3, &signals->Hijau4};
    const Ref<GameObject>* reds[] = {&signals->Merah1, &signals->Merah2, &signals->Merah3, &signals->Merah4};
    struct Case {
        float t;
        int green;
    };
    // Each approach takes 13 s, 10 green and 3 red, so approach k turns green at 13 * (k - 1): 0,
    // 13, 26 and 39 s. 24 s falls between 23 and 26, where all are red, written as 0. The cycle
    // ends at 49 s, together with the fourth green.
    for (Case c : {Case{0.5f, 1}, Case{9.9f, 1}, Case{11.5f, 0}, Case{13.0f, 2}, Case{24.0f, 0}, Case{26.0f, 3},
                   Case{35.9f, 3}, Case{39.0f, 4}, Case{48.9f, 4}}) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(Perempatan::GreenApproach(c.t), c.green);
        // The tick first moves the timer on by a sixtieth of a second and then sets the lamps, so
        // starting one frame early makes them show the state at c.t.
        signals->timer = c.t - 1.0f / 60.0f;
        engine->Tick();
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(Lit(*greens[k]), c.green == k + 1) << "Hijau" << k + 1;
            EXPECT_EQ(Lit(*reds[k]), c.green != k + 1) << "Merah" << k + 1;
            EXPECT_EQ(reds[k]->get()->activeSelf(), !Lit(*greens[k]));
        }
    }
    // Past 49 s the timer wraps and the lamps keep their state for that frame; then phase 1.
    signals->timer = 48.99f;
    // 48.99 + 1/60 is just over 49. The timer goes back to exactly 0, without carrying the rest
    // over.
    engine->Tick();
    EXPECT_FLOAT_EQ(signals->timer, 0.0f);
    EXPECT_TRUE(Lit(signals->Hijau4));
    engine->Tick();
    EXPECT_TRUE(Lit(signals->Hijau1));
    EXPECT_FALSE(Lit(signals->Hijau4));
}

TEST_F(TrafficSignalsTest, ACarStopsBeforeTheLineAtRedAndDrivesOnAtGreen) {
    Ground();
    RegisterTrafficCars();
    auto* manager = GameObject::Create("TrafficManager")->AddComponent<TrafficManager>();
    auto* signals = Junction()->GetComponent<Perempatan>();
    auto* truck = GameObject::Create("Truck");
    truck->SetTag("Player");
    truck->transform()->SetPosition({-100, 0, -100});
    // Approach 1 comes from -z on the lane at x = -2.5; its stop line is 7 m before the centre.
    TrafficPath* lane = CreateTrafficPath("Approach1", nullptr, {{-2.5f, 0.25f, -120}, {-2.5f, 0.25f, -60}, {-2.5f, 0.25f, 60}});
    GameObject* car = manager->GetPooledObject("Hatchback");
    car->transform()->SetPositionAndRotation({-2.5f, 0.3f, -120}, Quaternion::identity);
    // The pool hands the car out inactive. It gets its place and its lane before it is switched
    // on, so its first frame already has a path to follow.
    car->GetComponent<CarAIController>()->InitTrafficPath(lane, lane->waypoints[0].get());
    car->SetActive(true);
    signals->timer = 13.0f;  // approach 2 green: approach 1 red for the next 23 s
    // The timer runs from 13 to 33 s, through the green of approach 2 and into that of approach 3,
    // so approach 1 stays red for the whole drive up to the line.
    engine->RunFor(20.0);
    auto* driver = car->GetComponent<CarAIController>();
    // The position is the car's middle; 2 m ahead of it is taken as the front, which is the part
    // that must not cross the line.
    const float front = car->transform()->position().z + 2.0f;
    EXPECT_TRUE(driver->tempStop);
    EXPECT_LT(driver->rigbody->velocity().magnitude(), 0.5f);
    EXPECT_LT(front, -7.0f);   // before the line
    EXPECT_GT(front, -30.0f);  // and near it
    signals->timer = 0.0f;     // green for approach 1
    // 6 s lie well within the 10 s of green, so the light can't turn red again before the car is
    // through.
    engine->RunFor(6.0);
    EXPECT_FALSE(driver->tempStop);
    EXPECT_GT(car->transform()->position().z, 0.0f);  // through the junction
}

TEST_F(TrafficSignalsTest, AStopLineIsSeenByQueriesButNothingCollidesWithOrStandsOnIt) {
    Ground();
    Junction();
    auto* body = GameObject::Create("Box");
    body->transform()->SetPosition({-2.5f, 3.0f, -7.0f});  // right above approach 1's line
    body->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    auto* rb = body->AddComponent<Rigidbody>();
    RaycastHit hit;
    // The ray starts 13 m before the line at a height of 1.8 m. The line answers on the "Player"
    // layer and carries the "Car" tag, so a driver's query meets it as it would meet a vehicle.
    ASSERT_TRUE(Physics::Raycast({-2.5f, 1.8f, -20}, Vector3::forward, hit, 20.0f, LayerMask::GetMask({"Player"})));
    EXPECT_EQ(hit.collider->gameObject()->name(), "StopLine");
    EXPECT_TRUE(hit.collider->CompareTag("Car"));
    // Long enough to land: a free fall of 1.5 s covers about 11 m. On the road the box rests with
    // its middle at 0.5; on top of the line, which is at least 1.8 m high, it would stay above
    // 2.3.
    engine->RunFor(1.5);
    EXPECT_LT(rb->position().y, 1.0f);  // fell through it onto the road
}

TEST_F(TrafficSignalsTest, TheHornSoundsOnlyForAHitCloserThan8mAndThenWaits) {
    // 2205 samples at 22050 per second make a toot of 0.1 s.
    auto clip = AudioClip::Create("Toot", std::vector<float>(2205, 0.1f), 1, 22050);
    auto* car = GameObject::Create("Car");
    auto* source = car->AddComponent<AudioSource>();
    source->clip = clip;
    source->playOnAwake = false;
    auto* sensor = car->AddComponent<hornSensor>();
    sensor->raycastPoint = car->transform();
    sensor->layerMask = LayerMask::GetMask({"Player"});
    sensor->horn = source;
    sensor->lentgh = 20.0f;
    auto* wall = GameObject::Create("Truck");
    wall->SetLayer(LayerMask::NameToLayer("Player"));
    wall->AddComponent<BoxCollider>()->SetSize({6, 3, 1});
    struct Case {
        float at;
        bool sounds;
    };
    for (Case c : {Case{12.0f, false}, Case{8.5f, false}, Case{6.0f, true}}) {
        SCOPED_TRACE(c.at);
        // The wall is 1 m thick, so the extra 0.5 puts its near face at c.at. At 12 and 8.5 m the
        // 20 m ray still hits it, which shows that the silence comes from the distance and not
        // from a miss.
        wall->transform()->SetPosition({0, 0, c.at + 0.5f});
        // A wait left over from an earlier case would keep the horn silent whatever the distance.
        sensor->waitingTime = 0.0f;
        source->Stop();
        engine->Tick();
        EXPECT_EQ(source->isPlaying(), c.sounds);
        if (c.sounds) {
            EXPECT_GE(sensor->waitingTime, 1.9f);
            EXPECT_LE(sensor->waitingTime, 5.0f);
        } else {
            EXPECT_FLOAT_EQ(sensor->waitingTime, 0.0f);
        }
    }
    // Still close: silent while it waits, and it may sound again once the wait has run down.
    source->Stop();
    // The wait is at least 1.9 s, so 1.5 s later the horn must still be silent.
    engine->RunFor(1.5);
    EXPECT_FALSE(source->isPlaying());
    // 5.5 s have now passed, more than the longest wait of 5 s, so the horn has had its chance to
    // sound again. The toot is short and may be over, hence a new wait counts as well.
    engine->RunFor(4.0);
    EXPECT_TRUE(source->isPlaying() || sensor->waitingTime > 0.0f);
}

TEST_F(TrafficSignalsTest, LockYPositionLiftsABodyBelowItsFloorUnlessTurnedOff) {
    for (bool autoAdjust : {true, false}) {
        SCOPED_TRACE(autoAdjust);
        StartEngine(nullptr);
        auto* go = GameObject::Create("Car");
        go->transform()->SetPosition({3, 5, 7});
        go->AddComponent<BoxCollider>();
        auto* rb = go->AddComponent<Rigidbody>();
        auto* lock = go->AddComponent<LockYPosition>();
        lock->minY = -1.0f;
        lock->autoAdjust = autoAdjust;
        // Without the lock a free fall of 3 s covers about 44 m, from 5 to about -39. With it the
        // body ends near -1: its speed has grown to some 29 m/s by then, about half a metre in a
        // sixtieth of a second, so -2 leaves room for one step.
        engine->RunFor(3.0);  // falling, with no ground under it
        const Vector3 p = rb->position();
        if (autoAdjust) {
            EXPECT_GT(p.y, -2.0f);  // lifted back each step; it keeps its speed, so one step's fall below
        } else {
            EXPECT_LT(p.y, -20.0f);
        }
        EXPECT_FLOAT_EQ(p.x, 3.0f);
        EXPECT_FLOAT_EQ(p.z, 7.0f);
    }
}

TEST_F(TrafficSignalsTest, ABusGetsOneOfTheBusLiveriesAndAnEmptyFolderIsReported) {
    for (bool withLiveries : {true, false}) {
        SCOPED_TRACE(withLiveries);
        StartEngine(nullptr);
        if (withLiveries) RegisterGeneratedPictures();
        auto* bus = GameObject::Create("Body");
        // Switched on only when mesh and paint are in place, so that LiveryRandom wakes up on a
        // finished bus.
        bus->SetActive(false);
        bus->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateBox({2, 3, 11}));
        auto paint = MakeMaterial("Bus_body", {1, 1, 1, 1});
        bus->AddComponent<MeshRenderer>()->SetSharedMaterial(paint);
        bus->AddComponent<LiveryRandom>();
        bus->SetActive(true);
        engine->Tick();
        auto* renderer = bus->GetComponent<MeshRenderer>();
        // Other buses may use the same paint, so the livery has to go onto a material of this bus
        // alone.
        EXPECT_EQ(paint->mainTexture(), nullptr);  // the shared paint is untouched
        const auto liveries = Resources::LoadAll<Texture2D>("LiveryBus");
        if (withLiveries) {
            ASSERT_FALSE(liveries.empty());
            auto chosen = renderer->sharedMaterial()->mainTexture();
            ASSERT_NE(chosen, nullptr);
            EXPECT_TRUE(std::any_of(liveries.begin(), liveries.end(), [&](const auto& t) { return t.get() == chosen.get(); }));
            // A pooled bus keeps its livery across outings.
            bus->SetActive(false);
            bus->SetActive(true);
            engine->Tick();
            // Switching the object off and on is what a trip through the pool does; a second draw
            // here would change the paint between outings.
            EXPECT_EQ(renderer->sharedMaterial()->mainTexture(), chosen);
        } else {
            EXPECT_TRUE(Logged("No textures found in the list."));
            // Without pictures the bus keeps the material it was built with, and the log entry is
            // the only other sign.
            EXPECT_EQ(renderer->sharedMaterial(), paint);
        }
    }
}

TEST_F(TrafficSignalsTest, ATruckFarFromTheLocalPlayersTruckIsHiddenAndShownAgainWhenNear) {
    auto truck = [](const char* name, bool mine, Vector3 at) {
        auto* go = GameObject::Create(name);
        go->SetTag("Player");
        go->transform()->SetPosition(at);
        go->AddComponent<NetworkView>()->isMine = mine;
        go->AddComponent<Rigidbody>()->SetUseGravity(false);  // stays where it is put
        go->AddComponent<BoxCollider>();
        AddMeshObject("Body", go->transform(), Mesh::CreateBox({2, 3, 8}), {MakeMaterial("Paint", {1, 1, 1, 1})});
        go->AddComponent<PlayerCulling>();
        return go;
    };
    // A remote truck that arrived before the local one; nothing to measure from yet.
    GameObject* remote = truck("Remote", false, {0, 0, 500});
    engine->Tick();
    // At 500 m it would be hidden, but without a local truck there is no distance to judge by, so
    // it stays visible.
    EXPECT_TRUE(remote->GetComponentInChildren<MeshRenderer>()->enabled());
    GameObject* local = truck("Local", true, Vector3::zero);
    struct Case {
        float z;
        bool shown;
    };
    // 400 m still counts as near and 401 does not. The distances go far, near, far, near, so
    // hiding and showing are each tried twice on the same truck.
    for (Case c : {Case{500, false}, Case{400, true}, Case{401, false}, Case{10, true}}) {
        SCOPED_TRACE(c.z);
        auto* rb = remote->GetComponent<Rigidbody>();
        rb->SetPosition({0, 0, c.z});
        engine->Tick();
        EXPECT_EQ(remote->GetComponentInChildren<MeshRenderer>()->enabled(), c.shown);
        // A hidden truck is also taken out of the physics: its body turns kinematic and stops
        // colliding, and both are undone when it comes near again.
        EXPECT_EQ(rb->isKinematic(), !c.shown);
        EXPECT_EQ(rb->detectCollisions(), c.shown);
        EXPECT_TRUE(local->GetComponentInChildren<MeshRenderer>()->enabled());
    }
}

}  // namespace
}  // namespace kv::test
