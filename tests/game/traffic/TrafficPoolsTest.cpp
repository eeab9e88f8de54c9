/*
 * Fills the resource folders with dummy cars, lets TrafficManager build its pools from them, and
 * checks how TrafficPath takes cars out and places them on a lane. The order of the set-up counts:
 * AddCars comes before Manager, because the pools are built as soon as the manager's object is
 * active, and the lane finds manager and player during its first frames. Some tests stop at the
 * pools, others run the engine through start-up and the periodic spawn, and a few call a single
 * TrafficPath step by hand. The dummies have no driver, so a spawned car stays exactly where it
 * was put and can be found by position.
 */
#include "game/traffic/TrafficManager.h"
#include "game/traffic/TrafficNode.h"
#include "game/traffic/TrafficPath.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "tests/support/SceneFixture.h"

#include <string>
#include <vector>

namespace kv::test {
namespace {

/// A stand-in car: a 2 x 1.5 x 4 m box on the traffic layer, no wheels, no driver.
TemplatePtr Dummy(const std::string& name) {
    // The lambda holds its own copy of the name, since it runs later, whenever a pool asks for
    // another car, when Dummy's argument may be gone.
    return MakeTemplate(name, [name] {
        auto* car = GameObject::Create(name);
        car->SetTag("Car");
        car->SetLayer(6);
        car->AddComponent<BoxCollider>()->SetSize({2.0f, 1.5f, 4.0f});
        return car;
    });
}

void AddCars(const std::string& category, std::initializer_list<const char*> names) {
    for (const char* n : names) Resources::Add<Template>("Traffic/" + category, n, Dummy(n));
}

// Lists a pool from its head without turning it, so a test can check the order in which cars will
// be looked at next. The key must exist, because at() throws otherwise.
std::vector<std::string> Names(const TrafficManager& m, const std::string& key) {
    std::vector<std::string> out;
    const CarQueue& q = m.poolDictionary.at(key);
    for (int i = 0; i < q.Count(); ++i) out.push_back(q.Peek(i)->name());
    return out;
}

class TrafficPoolsTest : public SceneFixture {
protected:
    TrafficManager* Manager() { return GameObject::Create("TrafficManager")->AddComponent<TrafficManager>(); }
    GameObject* Player(Vector3 at) {
        auto* p = GameObject::Create("Truck");
        p->SetTag("Player");
        p->transform()->SetPosition(at);
        return p;
    }
    /// A straight lane along +x with waypoints at these x; every index spawnable.
    TrafficPath* Lane(std::vector<float> xs, bool skip = false) {
        std::vector<Vector3> points;
        for (float x : xs) points.push_back({x, 0, 0});
        TrafficPath* path = CreateTrafficPath("Lane", nullptr, points);
        path->skipEndpoints = skip;
        return path;
    }
    std::vector<GameObject*> ActiveCars() {
        std::vector<GameObject*> out;
        for (auto* go : GameObject::FindGameObjectsWithTag("Car"))
            if (go->activeInHierarchy()) out.push_back(go);
        return out;
    }
};

TEST_F(TrafficPoolsTest, DefaultCountsAreCopiesPerTemplateKeyedByTemplateNameInCategoryOrder) {
    AddCars("Trailer", {"Tr"});
    AddCars("Sedan", {"Se"});
    AddCars("Pickup", {"Pi"});
    AddCars("Truck", {"Tk"});
    AddCars("Bus", {"Bu"});
    AddCars("Car", {"Ca"});
    TrafficManager* m = Manager();
    EXPECT_EQ(m->GetAllTags(), (std::vector<std::string>{"Ca", "Bu", "Tk", "Pi", "Se", "Tr"}));
    // By category: 3 Car, 1 Bus, 1 Truck, 1 Pickup, 2 Sedan and 1 Trailer, 9 in all. The folders
    // were added in reverse, so the tag order above can't come from the order of adding.
    EXPECT_EQ(m->PooledCount(), 3 + 1 + 1 + 1 + 2 + 1);
    EXPECT_EQ(Names(*m, "Ca"), (std::vector<std::string>{"Ca0", "Ca1", "Ca2"}));
    EXPECT_EQ(Names(*m, "Se"), (std::vector<std::string>{"Se0", "Se1"}));
    for (auto* car : GameObject::FindGameObjectsWithTag("Car", true)) {
        EXPECT_FALSE(car->activeSelf()) << car->name();
        EXPECT_EQ(car->transform()->parent(), m->transform());
    }
    EXPECT_EQ(m->ActiveCount(), 0);
}

TEST_F(TrafficPoolsTest, RepeatedNamesArePooledOnceAndEmptyPoolsKeepTheirKey) {
    AddCars("Car", {"Twin", "Solo", "Twin"});
    AddCars("Truck", {"Solo", "Hauler"});  // the first "Solo", from "Car", wins
    // No "Bus" folder at all, and no sedans made.
    AddCars("Sedan", {"Quiet"});
    auto* go = GameObject::Create("TrafficManager");
    // Kept inactive while sedanCount is changed: on an active object the pools would already be
    // built with the default of 2.
    go->SetActive(false);
    auto* m = go->AddComponent<TrafficManager>();
    m->sedanCount = 0;
    go->SetActive(true);
    EXPECT_EQ(m->GetAllTags(), (std::vector<std::string>{"Twin", "Solo", "Hauler", "Quiet"}));
    // The category that brings a name first also sets its count: "Solo" gets the 3 copies of
    // "Car", not the 1 of "Truck". "Twin" is listed twice and still gets 3, not 6.
    EXPECT_EQ(Names(*m, "Solo"), (std::vector<std::string>{"Solo0", "Solo1", "Solo2"}));
    EXPECT_EQ(m->poolDictionary.at("Quiet").Count(), 0);
    // A pool without cars and a name without a pool give the same answer, null, so callers need
    // only one check.
    EXPECT_EQ(m->GetPooledObject("Quiet"), nullptr);
    EXPECT_EQ(m->GetPooledObject("Nobody"), nullptr);
    EXPECT_EQ(m->PooledCount(), 3 + 3 + 1);
}

TEST_F(TrafficPoolsTest, ASecondManagerRemovesItselfAndTheFirstStaysTheInstance) {
    AddCars("Car", {"Ca"});
    TrafficManager* first = Manager();
    TrafficManager* second = Manager();
    // A Ref turns false once its object is destroyed, so it can be asked after the tick; the raw
    // pointer second must not be used from then on.
    Ref<GameObject> secondObject = second->gameObject();
    engine->Tick();
    EXPECT_EQ(TrafficManager::Instance(), first);
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(first->PooledCount(), 3);
}

TEST_F(TrafficPoolsTest, AFullPoolRotatesAFullCycleAndAReturnedCarComesBackInTurn) {
    AddCars("Car", {"Ca"});
    TrafficManager* m = Manager();
    // Each request hands out the first inactive car from the head, and moves the head past it.
    for (const char* expected : {"Ca0", "Ca1", "Ca2"}) {
        GameObject* car = m->GetPooledObject("Ca");
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->name(), expected);
        // GetPooledObject hands the car out inactive, and being active is what marks it as taken.
        // Without this call the same car could be handed out again when its turn comes.
        car->SetActive(true);
    }
    EXPECT_EQ(m->GetPooledObject("Ca"), nullptr);
    EXPECT_EQ(Names(*m, "Ca"), (std::vector<std::string>{"Ca0", "Ca1", "Ca2"}));  // a full cycle: order kept
    m->DespawnToPool(GameObject::Find("Ca1", true));
    EXPECT_EQ(m->GetPooledObject("Ca")->name(), "Ca1");  // Ca0 looked at and passed
    // Before the request the order was Ca0, Ca1, Ca2. Ca0 is active and goes to the back, then Ca1
    // is found and goes behind it, which leaves Ca2 at the head.
    EXPECT_EQ(Names(*m, "Ca"), (std::vector<std::string>{"Ca2", "Ca0", "Ca1"}));
    EXPECT_EQ(m->ActiveCount(), 2);
}

TEST_F(TrafficPoolsTest, DespawnPutsTheCarBackUnderTheManagerAtRest) {
    AddCars("Car", {"Ca"});
    TrafficManager* m = Manager();
    auto* world = GameObject::Create("Elsewhere");
    // Unlike GetPooledObject, this call places the car and activates it. The new parent and the
    // speeds given below are what DespawnToPool must undo, so that the next outing doesn't start
    // with leftovers of this one.
    GameObject* car = m->SpawnFromPool("Ca", {50, 3, -20}, Quaternion::Euler(0, 90, 0));
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->activeInHierarchy());
    EXPECT_EQ(car->transform()->position(), (Vector3{50, 3, -20}));
    car->transform()->SetParent(world->transform());
    auto* body = car->AddComponent<Rigidbody>();
    body->SetVelocity({5, 0, 0});
    body->SetAngularVelocity({0, 1, 0});
    m->DespawnToPool(car);
    EXPECT_FALSE(car->activeSelf());
    EXPECT_EQ(car->transform()->parent(), m->transform());
    EXPECT_EQ(car->transform()->localPosition(), Vector3::zero);
    EXPECT_EQ(car->transform()->localRotation(), Quaternion::identity);
    EXPECT_EQ(body->velocity(), Vector3::zero);
    EXPECT_EQ(body->angularVelocity(), Vector3::zero);
    m->DespawnToPool(nullptr);  // nothing to give back: nothing happens
}

TEST_F(TrafficPoolsTest, SpawnableIndicesFollowTheSkipsClampedToTheLane) {
    struct Case {
        int count;
        bool skip;
        int start, end;
        std::vector<int> spawnable;
    };
    // With skipping on, indices from s to last - e are spawnable, each skip being held to at most
    // last. For 5 waypoints that is 1 to 4 - 1 = 3; for 4 waypoints with skips 0 and 9 it is 0 to
    // 3 - 3 = 0. With skipping off the two numbers play no part.
    const Case cases[] = {
        {5, true, 1, 1, {1, 2, 3}},  // the defaults
        {2, true, 1, 1, {}},         // s = 1, last - e = 0
        {3, true, 5, 1, {}},         // the start skip clamps to 2
        {4, true, 0, 9, {0}},        // the end skip clamps to 3
        {4, false, 3, 3, {0, 1, 2, 3}},
        {0, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<float> xs;
        for (int i = 0; i < c.count; ++i) xs.push_back(static_cast<float>(i) * 15.0f);
        TrafficPath* path = Lane(xs, c.skip);
        path->skipStartNodes = c.start;
        path->skipEndNodes = c.end;
        std::vector<int> got;
        // Runs from one below the lane to one above it, so the indices just outside must be
        // refused too.
        for (int i = -1; i <= c.count; ++i)
            if (path->IsSpawnableIndex(i)) got.push_back(i);
        EXPECT_EQ(got, c.spawnable) << c.count << " waypoints, skips " << c.start << "/" << c.end;
        Object::DestroyImmediate(path->gameObject());
    }
}

TEST_F(TrafficPoolsTest, SpawnedCarsFaceAlongTheLaneElseTakeTheWaypointsOwnRotation) {
    // Waypoint 1 is entered along +z and left along +x, and the sum of the two directions points
    // to 45 degrees. Waypoint 3 lies on waypoint 2 and has no successor, so no direction is left
    // and its own 77 degrees are used.
    TrafficPath* path = CreateTrafficPath("Lane", nullptr, {{0, 0, 0}, {0, 0, 15}, {15, 0, 15}, {15, 0, 15}});
    path->waypoints[1]->SetRotation(Quaternion::Euler(0, 33, 0));
    path->waypoints[3]->SetRotation(Quaternion::Euler(0, 77, 0));
    EXPECT_NEAR(path->GetPathRotationAt(0).eulerAngles().y, 0.0f, 0.01f);
    EXPECT_NEAR(path->GetPathRotationAt(1).eulerAngles().y, 45.0f, 0.01f);  // in + out
    EXPECT_NEAR(path->GetPathRotationAt(3).eulerAngles().y, 77.0f, 0.01f);  // on top of the previous one
    EXPECT_EQ(path->GetPathRotationAt(9), Quaternion::identity);
    path->alignToPathDirection = false;
    EXPECT_NEAR(path->GetPathRotationAt(1).eulerAngles().y, 33.0f, 0.01f);
    Object::DestroyImmediate(path->waypoints[2]->gameObject());
    path->alignToPathDirection = true;
    EXPECT_NEAR(path->GetPathRotationAt(2).eulerAngles().y, 0.0f, 0.01f);  // a missing waypoint
}

TEST_F(TrafficPoolsTest, ThePeriodicSpawnTakesTheNearestFreeWaypointStrictlyInsideTheRing) {
    struct Case {
        const char* what;
        std::vector<Vector3> points;
        std::vector<float> blockedAt;  ///< x of cars already standing on the x axis
        int expected;                  ///< index of the waypoint that gets the car; -1: none
    };
    // The player stands at the origin and the ring runs from 300 to 400 m. In the occupied case
    // the car at 340 is 10 m from the waypoint at 330 but 20 m from the one at 360, which
    // therefore gets the new car; in the last case the car at 310 is 20 m away and the nearer
    // waypoint stays free to use.
    const Case cases[] = {
        {"the ring's edges are out", {{300, 0, 0}, {400, 0, 0}, {250, 0, 0}, {450, 0, 0}}, {}, -1},
        {"nearest wins", {{380, 0, 0}, {0, 0, 320}, {399, 0, 0}}, {}, 1},
        {"equal distances go to the lower index", {{380, 0, 0}, {320, 0, 0}, {-320, 0, 0}}, {}, 1},
        {"an occupied waypoint is passed over", {{330, 0, 0}, {360, 0, 0}}, {340}, 1},
        {"15 m clear is enough", {{330, 0, 0}, {360, 0, 0}}, {310}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartEngine(nullptr);
        AddCars("Car", {"Ca"});
        TrafficManager* m = Manager();
        for (float x : c.blockedAt) m->SpawnFromPool("Ca", {x, 0, 0}, Quaternion::identity);
        TrafficPath* path = CreateTrafficPath("Lane", nullptr, c.points);
        path->skipEndpoints = false;
        // Straight to the periodic step, as after start-up.
        path->poolTags = m->poolTagsCache;
        path->player = Player(Vector3::zero);
        // The blocking cars are active as well, so only the increase tells whether a car was
        // spawned.
        const int before = m->ActiveCount();
        path->SpawnCarFromPool();
        if (c.expected < 0) {
            EXPECT_EQ(m->ActiveCount(), before);
            continue;
        }
        ASSERT_EQ(m->ActiveCount(), before + 1);
        const Vector3 at = path->waypoints[static_cast<std::size_t>(c.expected)]->position();
        int there = 0;
        for (auto* car : ActiveCars())
            if (car->transform()->position() == at) ++there;
        EXPECT_EQ(there, 1);
    }
}

TEST_F(TrafficPoolsTest, TheInitialSpawnReachesExactly400mAndEachCarKeepsThe400mAroundItFree) {
    AddCars("Car", {"Ca"});
    AddCars("Sedan", {"Se"});
    Manager();
    Player(Vector3::zero);
    // Seen from the player, -300 and -101 would be allowed; they stay empty because the car at
    // -400 is only 100 m and 299 m away from them. The two pools hold 3 + 2 cars, so a shortage
    // can't be the reason that just one appears.
    Lane({-401, -400, -300, -101});  // -400 spawns; the rest lie within 400 m of it
    CreateTrafficPath("Far", nullptr, {{0, 0, 401}, {0, 0, 900}})->skipEndpoints = false;  // out of reach
    engine->TickFrames(2);
    const auto cars = ActiveCars();
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_EQ(cars.front()->transform()->position(), (Vector3{-400, 0, 0}));
}

TEST_F(TrafficPoolsTest, TheInitialSpawnKeeps100mAroundThePlayersTruckFree) {
    AddCars("Car", {"Ca"});
    TrafficManager* m = Manager();
    Player({3, 0, 0});
    // From the truck at x = 3 the distances are 3, 25, 99.9, 100.1 and 497 m. The first three are
    // too close and the last is beyond the 400 m reach, which leaves one waypoint.
    Lane({0, 28, 102.9f, 103.1f, 500});  // on the truck, 25 m ahead, just inside 100 m: none of them
    engine->TickFrames(2);
    ASSERT_EQ(m->ActiveCount(), 1);
    EXPECT_EQ(ActiveCars().front()->transform()->position(), (Vector3{103.1f, 0, 0}));
}

TEST_F(TrafficPoolsTest, OnlineThePoolsAreBuiltAndNoCarEverDrives) {
    for (const char* mode : {"Online", "Offline", ""}) {
        SCOPED_TRACE(mode);
        StartEngine(nullptr);
        if (*mode) Prefs().SetString("GameType", mode);
        AddCars("Car", {"Ca"});
        TrafficManager* m = Manager();
        Player(Vector3::zero);
        // At start-up 120 gets a car; 330 is only 210 m from it and stays empty, and 660 and 990
        // are out of reach. The periodic spawn then finds 330 inside the ring and fills it. The
        // next one finds it occupied, so the count stays at 2.
        TrafficPath* path = Lane({120, 330, 660, 990});
        engine->RunFor(9.0);  // start-up and two periodic spawns
        EXPECT_EQ(m->PooledCount(), 3);
        EXPECT_EQ(path->reSpawn, std::string(mode) != "Online");
        EXPECT_EQ(m->ActiveCount(), std::string(mode) == "Online" ? 0 : 2);  // one at start, one from the ring
    }
}

TEST_F(TrafficPoolsTest, WithoutAManagerOrAPlayerTheLaneStaysIdle) {
    AddCars("Car", {"Ca"});
    TrafficPath* orphan = Lane({0, 15, 30});
    engine->RunFor(5.0);
    EXPECT_FALSE(orphan->reSpawn);
    // The list is empty but not null, so code that walks the tags needs no extra check when there
    // is no manager.
    EXPECT_TRUE(orphan->poolTags->empty());

    StartEngine(nullptr);
    AddCars("Car", {"Ca"});
    TrafficManager* m = Manager();
    TrafficPath* lonely = Lane({0, 15, 30});
    engine->RunFor(5.0);
    EXPECT_EQ(lonely->poolTags, m->poolTagsCache);  // shared, not copied
    EXPECT_FALSE(lonely->player);
    EXPECT_EQ(m->ActiveCount(), 0);
}

TEST_F(TrafficPoolsTest, ASpawnOnAWaypointObjectOfAnotherLaneDoesNothing) {
    AddCars("Car", {"Ca"});
    TrafficManager* m = Manager();
    TrafficPath* a = Lane({1000, 1015, 1030});
    TrafficPath* b = Lane({2000, 2015, 2030});
    engine->TickFrames(2);
    // There is no player, so start-up has put no car on either lane and the count begins at 0.
    // TrySpawnCar itself needs no player, only a waypoint that belongs to the lane it is called
    // on, as the second call shows.
    a->TrySpawnCar(b->waypoints[1].get());
    EXPECT_EQ(m->ActiveCount(), 0);
    a->TrySpawnCar(a->waypoints[1].get());
    EXPECT_EQ(m->ActiveCount(), 1);
}

}  // namespace
}  // namespace kv::test
