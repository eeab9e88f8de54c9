/*
 * Checks how objects and components live, wake, find each other and die, by driving an engine
 * frame by frame. Recorder components append each message to one shared list, and the tests
 * compare that list with the exact order expected. Tests clear the list between phases, so an
 * expectation covers just the messages since the last clear. The later tests cover transforms,
 * fixed steps, the singleton rule, random numbers and resource look-up.
 */
#include "tests/support/SceneFixture.h"

#include <gmock/gmock.h>

namespace kv {
namespace {

using test::SceneFixture;
using ::testing::ElementsAre;

/// Writes every lifecycle message it receives, prefixed with its object's name.
class Recorder : public Component {
public:
    // The list belongs to the fixture and must outlive the component, which still writes to it in
    // OnDestroy.
    explicit Recorder(std::vector<std::string>* out) : out_(out) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    // Counted and not noted, so the event lists below do not depend on how many fixed steps fall
    // into a frame.
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    int fixedSteps = 0;

private:
    void Note(const char* what) { out_->push_back(gameObject()->name() + "." + what); }
    std::vector<std::string>* out_;
};

// The list is a member of this class and would be destroyed before the engine held by the base, so
// the destructor has to drop the engine itself.
class ObjectModel : public SceneFixture {
protected:
    // The engine goes first: its teardown still sends OnDisable and OnDestroy to the recorders.
    ~ObjectModel() override { engine.reset(); }
    std::vector<std::string> events;
};

TEST_F(ObjectModel, TemplateWakesOnlyAfterItsWholeHierarchyExists) {
    // Starts as true so that the test also fails if the builder never runs. It turns false when no
    // recorder has woken by the end of the build.
    bool childSeenDuringBuild = true;
    auto truck = MakeTemplate("Truck", [&] {
        auto* root = GameObject::Create("Truck");
        root->AddComponent<Recorder>(&events);
        auto* cab = GameObject::Create("Cab", root->transform());
        cab->AddComponent<Recorder>(&events);
        childSeenDuringBuild = !events.empty();
        return root;
    });
    GameObject* go = Instantiate(*truck, Vector3{1, 2, 3}, Quaternion::identity);
    EXPECT_FALSE(childSeenDuringBuild);
    EXPECT_THAT(events, ElementsAre("Truck.Awake", "Truck.OnEnable", "Cab.Awake", "Cab.OnEnable"));
    EXPECT_EQ(go->transform()->position(), (Vector3{1, 2, 3}));
    events.clear();

    // Both Start messages come before the first Update, so an Update may rely on the whole
    // hierarchy having started.
    engine->Tick();
    EXPECT_THAT(events, ElementsAre("Truck.Start", "Cab.Start", "Truck.Update", "Cab.Update"));
    events.clear();

    go->SetActive(false);
    EXPECT_THAT(events, ElementsAre("Truck.OnDisable", "Cab.OnDisable"));
    // The two entries still in the list are the OnDisable messages from above; the tick must add
    // none.
    engine->Tick();
    EXPECT_EQ(events.size(), 2u) << "inactive objects get no Update";
    events.clear();

    // Waking again sends OnEnable but no second Awake or Start. As Destroy is deferred, the tick
    // still delivers one Update. Teardown then goes object by object: the truck gets OnDisable and
    // OnDestroy before the cab gets either.
    go->SetActive(true);
    Object::Destroy(go);
    EXPECT_TRUE(go->alive()) << "Destroy waits for the end of the frame";
    Ref<GameObject> ref(go);
    engine->Tick();
    EXPECT_EQ(ref, nullptr);
    EXPECT_THAT(events, ElementsAre("Truck.OnEnable", "Cab.OnEnable", "Truck.Update", "Cab.Update",
                                    "Truck.OnDisable", "Truck.OnDestroy", "Cab.OnDisable", "Cab.OnDestroy"));
}

TEST_F(ObjectModel, BuilderLookUpsSeeOnlyTheirOwnTemplate) {
    GameObject::Create("Door");
    // Both pointers are set inside the builder, to record what Find saw during the build.
    // Comparing ownFound with the scene's Mirror afterwards shows that the built objects
    // themselves join the scene, not copies of them.
    GameObject* foundInside = nullptr;
    GameObject* ownFound = nullptr;
    auto t = MakeTemplate("Truck", [&] {
        auto* root = GameObject::Create("Truck");
        GameObject::Create("Mirror", root->transform());
        foundInside = GameObject::Find("Door");
        ownFound = GameObject::Find("Mirror");
        return root;
    });
    Instantiate(*t);
    EXPECT_EQ(foundInside, nullptr);
    ASSERT_NE(ownFound, nullptr);
    EXPECT_EQ(GameObject::Find("Mirror"), ownFound) << "after the build the template is part of the scene";
    EXPECT_NE(GameObject::Find("Door"), nullptr);
}

TEST_F(ObjectModel, ComponentAddedInAwakeOfInactiveObjectWaitsForActivation) {
    auto* go = GameObject::Create("Lamp");
    go->SetActive(false);
    auto* rec = go->AddComponent<Recorder>(&events);
    EXPECT_TRUE(events.empty());
    // Disabled before activation, to tell the two conditions apart: Awake needs an active object,
    // while OnEnable and Start also need an enabled component.
    rec->SetEnabled(false);
    go->SetActive(true);
    EXPECT_THAT(events, ElementsAre("Lamp.Awake")) << "Awake runs even when disabled; OnEnable does not";
    engine->Tick();
    EXPECT_THAT(events, ElementsAre("Lamp.Awake")) << "no Start or Update while disabled";
    rec->SetEnabled(true);
    engine->Tick();
    EXPECT_THAT(events, ElementsAre("Lamp.Awake", "Lamp.OnEnable", "Lamp.Start", "Lamp.Update"));
}

TEST_F(ObjectModel, RefsReadMissingAfterDestruction) {
    auto* go = GameObject::Create("Car");
    auto* rec = go->AddComponent<Recorder>(&events);
    Ref<GameObject> objectRef(go);
    Ref<Recorder> componentRef(rec);
    // A Ref to the base type made from another Ref has to follow the same object and go missing
    // along with it.
    Ref<Component> upcast = componentRef;
    EXPECT_TRUE(objectRef && componentRef && upcast);
    // Takes effect at once, unlike Destroy, so the refs and Find are checked before a tick.
    Object::DestroyImmediate(go);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_EQ(upcast, nullptr);
    EXPECT_EQ(GameObject::Find("Car"), nullptr);
    engine->Tick();  // the memory goes at frame end; the refs stay safe after it
    EXPECT_EQ(componentRef.get(), nullptr);
}

TEST_F(ObjectModel, DestroyingAComponentLeavesItsObject) {
    auto* go = GameObject::Create("Truck");
    auto* rec = go->AddComponent<Recorder>(&events);
    // Given a component, Destroy removes that component at the end of the frame and leaves its
    // object alive.
    Object::Destroy(rec);
    engine->Tick();
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(go->alive());
    EXPECT_EQ(events.back(), "Truck.OnDestroy");
}

// Three objects carry the tag: CarA, CarB and the inactive Hidden below CarA. Plain searches
// therefore count two and those that include inactive objects count three. Recorders sit on CarB
// and Hidden, which gives one and two.
TEST_F(ObjectModel, FindsByTagNameAndTypeActiveOnlyUnlessAsked) {
    auto* a = GameObject::Create("CarA");
    a->SetTag("Car");
    auto* b = GameObject::Create("CarB");
    b->SetTag("Car");
    b->AddComponent<Recorder>(&events);
    auto* hidden = GameObject::Create("Hidden", a->transform());
    hidden->SetTag("Car");
    hidden->AddComponent<Recorder>(&events);
    hidden->SetActive(false);

    EXPECT_EQ(GameObject::FindWithTag("Car"), a);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Car").size(), 2u);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Car", true).size(), 3u);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::Find("Hidden", true), hidden);
    EXPECT_EQ(GameObject::Find("CarA/Hidden", true), hidden);
    EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(a->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_NE(a->GetComponentInChildren<Recorder>(true), nullptr);

    // With CarA untagged, CarB is the next active match. Once that is destroyed Hidden still has
    // the tag, but being inactive it is not returned.
    a->SetTag("Untagged");
    EXPECT_EQ(GameObject::FindWithTag("Car"), b);
    Object::DestroyImmediate(b);
    EXPECT_EQ(GameObject::FindWithTag("Car"), nullptr);
}

TEST_F(ObjectModel, TransformHierarchyKeepsWorldPoseWhenAsked) {
    auto* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    auto* child = GameObject::Create("Child", parent->transform());
    // The parent's turn takes the local (0, 0, 1) to (1, 0, 0), and its position adds 10 on x.
    // InverseTransformPoint undoes both steps.
    child->transform()->SetLocalPosition({0, 0, 1});
    // Left-handed, y up: a quarter turn about y takes forward to right.
    EXPECT_EQ(child->transform()->position(), (Vector3{11, 0, 0}));
    EXPECT_EQ(parent->transform()->InverseTransformPoint({11, 0, 0}), (Vector3{0, 0, 1}));

    auto* other = GameObject::Create("Other");
    other->transform()->SetPosition({0, 5, 0});
    // Keeping the world pose means working out a new local position: y becomes 0 - 5 = -5.
    child->transform()->SetParent(other->transform(), true);
    EXPECT_EQ(child->transform()->position(), (Vector3{11, 0, 0}));
    EXPECT_EQ(child->transform()->localPosition(), (Vector3{11, -5, 0}));
    // Without that flag the local position stays and the world position moves, here to (10, -5,
    // -11) under the turned parent.
    child->transform()->SetParent(parent->transform(), false);
    EXPECT_EQ(child->transform()->localPosition(), (Vector3{11, -5, 0}));

    // The child already hangs under this parent, so the call would close a loop. It must leave the
    // existing link intact, which the path check confirms.
    parent->transform()->SetParent(child->transform());
    EXPECT_EQ(parent->transform()->parent(), nullptr) << "a cycle is refused";
    EXPECT_TRUE(Logged("cannot become a child of its own descendant"));
    EXPECT_EQ(child->Path(), "Parent/Child");
}

TEST_F(ObjectModel, ReparentingUnderInactiveParentDisables) {
    auto* off = GameObject::Create("Off");
    off->SetActive(false);
    auto* go = GameObject::Create("Lamp");
    go->AddComponent<Recorder>(&events);
    // Drops the Awake and OnEnable sent when the recorder was added.
    events.clear();
    // The lamp's own flag stays true; it becomes inactive through its new parent alone, and still
    // has to be told with OnDisable.
    go->transform()->SetParent(off->transform());
    EXPECT_FALSE(go->activeInHierarchy());
    EXPECT_TRUE(go->activeSelf());
    EXPECT_THAT(events, ElementsAre("Lamp.OnDisable"));
}

TEST_F(ObjectModel, FixedStepsRunAtFiftyPerSecondAndACapBoundsALongFrame) {
    auto* go = GameObject::Create("Body");
    auto* rec = go->AddComponent<Recorder>(&events);
    engine->RunFor(1.0);
    EXPECT_EQ(rec->fixedSteps, 50);
    rec->fixedSteps = 0;
    // Uncut, five seconds would be 250 steps of 0.02 s. The bounds of 16 and 17 steps allow 0.32
    // to 0.34 s of simulated time.
    engine->Tick(5.0);  // a hitch: cut to the maximum frame time
    EXPECT_LE(rec->fixedSteps, 17);
    EXPECT_GE(rec->fixedSteps, 16);
}

struct Manager : Component {
    // Static, so it outlives any one engine. As a Ref it reads as missing once its object is
    // destroyed, and needs no reset by hand.
    static inline Ref<Manager> Instance;
    void Awake() override { ClaimInstance(Instance, this); }
};

TEST_F(ObjectModel, SingletonRuleKeepsTheFirstInstance) {
    auto* first = GameObject::Create("First");
    first->AddComponent<Manager>();
    auto* second = GameObject::Create("Second");
    second->AddComponent<Manager>();
    // The rejected manager takes its whole GameObject with it, so Second can no longer be found
    // after this frame.
    engine->Tick();
    EXPECT_EQ(Manager::Instance.get(), first->GetComponent<Manager>());
    EXPECT_EQ(GameObject::Find("Second"), nullptr);
    Object::DestroyImmediate(first);
    EXPECT_EQ(Manager::Instance, nullptr) << "a destroyed instance reads as missing";
}

TEST_F(ObjectModel, RandomIsSeededAndRangesFollowTheirBounds) {
    Random::InitState(7);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 3));
    // The same seed has to replay the same 20 numbers.
    Random::InitState(7);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 3), first[static_cast<std::size_t>(i)]);
    bool sawTop = false;
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is left out for integers, so 2 to 5 yields 2, 3 or 4, but is allowed for
        // floats. sawTop makes sure that 4 does come up and the range is not cut one short.
        int v = Random::Range(2, 5);
        EXPECT_TRUE(v >= 2 && v < 5);
        float f = Random::Range(1.0f, 2.0f);
        EXPECT_TRUE(f >= 1.0f && f <= 2.0f);
        sawTop |= v == 4;
    }
    EXPECT_TRUE(sawTop);
    // An empty integer range returns its bound instead of failing.
    EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST_F(ObjectModel, ResourcesLoadFoldersInOrderIgnoringCase) {
    auto a = MakeTemplate("Sedan1", [] { return GameObject::Create("Sedan1"); });
    auto b = MakeTemplate("Sedan2", [] { return GameObject::Create("Sedan2"); });
    auto c = MakeTemplate("Bus", [] { return GameObject::Create("Bus"); });
    Resources::Add<Template>("Traffic/Car", "Sedan1", a);
    // Added between the two cars, so the folder's order must hold even when its entries are not
    // registered one after another.
    Resources::Add<Template>("Traffic/Bus", "Bus", c);
    Resources::Add<Template>("Traffic/Car", "Sedan2", b);
    auto cars = Resources::LoadAll<Template>("traffic/car");
    ASSERT_EQ(cars.size(), 2u);
    EXPECT_EQ(cars[0]->name, "Sedan1");
    EXPECT_EQ(cars[1]->name, "Sedan2");
    // Loading a parent folder takes in its subfolders: two cars and one bus.
    EXPECT_EQ(Resources::LoadAll<Template>("Traffic").size(), 3u);
    EXPECT_EQ(Resources::Load<Template>("Traffic/Bus/bus"), c);
    // A missing asset gives null, and an unknown folder gives an empty list.
    EXPECT_EQ(Resources::Load<Template>("Traffic/Bus/Tram"), nullptr);
    EXPECT_TRUE(Resources::LoadAll<Template>("Livery").empty());
}

}  // namespace
}  // namespace kv
