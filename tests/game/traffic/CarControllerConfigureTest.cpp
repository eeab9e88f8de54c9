/*
 * Checks the set-up that turns a raw car model into a drivable traffic car. A helper builds a body
 * with four wheel models, Configure finds the wheels by name and makes a WheelCollider for each,
 * and the tests inspect the outcome or drive the car. Some run Configure inside a template's
 * builder and look at an instance of it; others call it directly on an object in the scene. Wheels
 * are handled in a fixed order, so when one cannot be set up, those before it have colliders and
 * those after it have none.
 */
#include "game/traffic/CarController.h"
#include "platform/rendering.h"
#include "tests/support/SceneFixture.h"

#include <string>

namespace kv::test {
namespace {

// The order is that of the controller's wheel slots, and `places` in CarModel follows it too:
// index 0 is front right, 3 is rear left. Reordering one without the others pairs wheels with the
// wrong slots.
constexpr const char* kWheelNames[] = {"WheelFR", "WheelFL", "WheelRR", "WheelRL"};

// Drives from its own Update, so a car under test keeps its throttle on every frame without the
// test calling Move between ticks.
struct FullThrottle : Component {
    void Update() override { GetComponent<CarController>()->Move(1.0f, 0.0f, 0.0f, 0.0f); }
};

/// A raw car model as an artist hands it over: a body, and wheel models under "Wheels" whose
/// meshes are 0.7 m across in z. `skip` leaves one wheel model out.
GameObject* CarModel(const std::string& name, std::string_view skip = {}) {
    auto* car = GameObject::Create(name);
    // Deliberately off the origin and turned, so that set-up code mixing up local and world space
    // gives visibly wrong wheel positions.
    car->transform()->SetPositionAndRotation({10, 2, 5}, Quaternion::Euler(0, 30, 0));
    auto* body = GameObject::Create("Body", car->transform());
    body->transform()->SetLocalPosition({0, 0.8f, 0});
    body->AddComponent<BoxCollider>()->SetSize({1.6f, 0.6f, 4.0f});
    auto* wheels = GameObject::Create("Wheels", car->transform());
    const Vector3 places[] = {{0.8f, 0.35f, 1.3f}, {-0.8f, 0.35f, 1.3f}, {0.8f, 0.35f, -1.3f}, {-0.8f, 0.35f, -1.3f}};
    auto mesh = Mesh::CreateBox({0.3f, 0.7f, 0.7f});
    for (std::size_t i = 0; i < 4; ++i) {
        // With the default empty `skip` no name matches and all four wheels are made.
        if (skip == kWheelNames[i]) continue;
        auto* w = GameObject::Create(kWheelNames[i], wheels->transform());
        w->transform()->SetLocalPosition(places[i]);
        w->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        w->AddComponent<MeshRenderer>();
    }
    return car;
}

class CarControllerConfigureTest : public SceneFixture {
protected:
    /// The set-up runs inside the template's builder, as the content pipeline runs it.
    GameObject* Configured(std::function<void(GameObject*)> model = {}) {
        auto made = MakeTemplate("Sedan", [model] {
            auto* car = CarModel("Sedan");
            // The hook changes the raw model before Configure sees it, so an altered scale or part
            // takes effect in the set-up.
            if (model) model(car);
            car->AddComponent<CarController>()->Configure();
            return car;
        });
        return Instantiate(*made);
    }
    void Ground() {
        auto mesh = std::make_shared<PhysicsMesh>();
        mesh->vertices = {{-500, 0, -500}, {-500, 0, 500}, {500, 0, -500}, {500, 0, 500}};
        // Two triangles form a flat square 1000 m on a side. Both are wound so that their normals
        // point up, towards the car.
        mesh->triangles = {0, 1, 2, 1, 3, 2};
        auto* g = GameObject::Create("Road");
        g->SetLayer(LayerMask::NameToLayer("Road"));
        g->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
    }
};

TEST_F(CarControllerConfigureTest, MakesATrafficCarWithOneColliderPerWheelSizedFromItsMesh) {
    auto* car = Configured([](GameObject* c) {
        // Only z is scaled, which shows that the radius follows the mesh's size along z, with the
        // model's scale included.
        c->transform()->Find("Wheels/WheelRL")->SetLocalScale({1, 1, 1.5f});  // a wider rear wheel
    });
    auto* controller = car->GetComponent<CarController>();
    EXPECT_EQ(car->tag(), "Car");
    EXPECT_EQ(car->layer(), 6);
    // The model was authored at (10, 2, 5); the finished car is moved to the origin.
    EXPECT_EQ(car->transform()->position(), Vector3::zero);
    EXPECT_TRUE(controller->useCustomCenterOfMass);
    EXPECT_EQ(controller->centerOfMassOffset, (Vector3{0, 0.4f, 0}));
    auto* body = car->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->interpolation, RigidbodyInterpolation::Interpolate);

    // Radius is 0.46 of the size in z: 0.7 gives 0.322, and the scaled rear left wheel, 1.05
    // across, gives 0.483.
    const float radii[] = {0.7f * 0.46f, 0.7f * 0.46f, 0.7f * 0.46f, 0.7f * 1.5f * 0.46f};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(kWheelNames[i]);
        Transform* model = car->transform()->Find(std::string("Wheels/") + kWheelNames[i]);
        EXPECT_EQ(controller->wheel[i].get(), model);
        auto* renderer = model->GetComponent<MeshRenderer>();
        EXPECT_EQ(renderer->shadowCastingMode, ShadowCastingMode::Off);
        EXPECT_FALSE(renderer->receiveShadows);

        WheelCollider* collider = controller->WheelColliders[i].get();
        ASSERT_NE(collider, nullptr);
        // The collider hangs from the car, beside the wheel model and not under it, so turning the
        // model for show cannot turn the collider.
        EXPECT_EQ(collider->transform()->parent(), car->transform());
        EXPECT_EQ(collider->gameObject()->name(), std::string(kWheelNames[i]) + "-WheelCollider");
        // Compared within a small tolerance, since both positions pass through the car's transform
        // and may differ by rounding.
        EXPECT_LT(Vector3::Distance(collider->transform()->position(), model->position()), 1e-4f);
        EXPECT_LT(Quaternion::Angle(collider->transform()->rotation(), car->transform()->rotation()), 0.01f);
        EXPECT_NEAR(collider->radius, radii[i], 1e-5f);
        EXPECT_FLOAT_EQ(collider->suspensionDistance, 0.28f);
        EXPECT_FLOAT_EQ(collider->mass, 100.0f);
    }
}

TEST_F(CarControllerConfigureTest, TheBodyIsAtLeast2000KgWhileSetUpAndTheCarDrivesAway) {
    // Read inside the builder because the mass is different by the time an instance exists: 2000
    // during set-up, 1500 after creation.
    float setUpMass = 0.0f;
    auto made = MakeTemplate("Sedan", [&setUpMass] {
        auto* car = CarModel("Sedan");
        // Below the 2000 kg floor, so Configure has to raise it; a body that is already there is
        // kept and adjusted.
        car->AddComponent<Rigidbody>()->SetMass(900.0f);
        car->AddComponent<CarController>()->Configure();
        setUpMass = car->GetComponent<Rigidbody>()->mass();
        car->AddComponent<FullThrottle>();
        return car;
    });
    Ground();
    auto* car = Instantiate(*made);
    EXPECT_FLOAT_EQ(setUpMass, 2000.0f);
    EXPECT_FLOAT_EQ(car->GetComponent<Rigidbody>()->mass(), 1500.0f);  // every car at creation
    engine->RunFor(3.0);
    Vector3 travelled = car->transform()->position();
    // Measures the distance along the car's own heading, so the test holds whatever yaw the
    // instance has.
    EXPECT_GT(Vector3::Dot(travelled, car->transform()->forward()), 5.0f);
    EXPECT_GT(car->transform()->position().y, 0.0f);  // on its wheels, not through the road
}

TEST_F(CarControllerConfigureTest, RunningItAgainReplacesTheCollidersAndKeepsWheelSlotsTheAuthorSet) {
    auto* car = CarModel("Sedan");
    auto* spare = GameObject::Create("Spare", car->transform());
    spare->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateBox({0.3f, 0.5f, 0.5f}));
    spare->AddComponent<MeshRenderer>();
    auto* controller = car->AddComponent<CarController>();
    // Filled in before Configure, which must keep it although a model named WheelFR is also there
    // to be found.
    controller->wheelsTransforms.WheelFR = spare->transform();
    controller->Configure();
    // The second run must replace the colliders of the first; adding to them would leave eight
    // children in the count below.
    controller->Configure();
    int colliders = 0;
    for (Transform* child : car->transform()->children())
        if (child->GetComponent<WheelCollider>()) ++colliders;
    EXPECT_EQ(colliders, 4);
    EXPECT_EQ(controller->wheel[0].get(), spare->transform());
    EXPECT_EQ(controller->WheelColliders[0]->gameObject()->name(), "Spare-WheelCollider");
    // The radius comes from the spare's 0.5 m mesh, giving 0.23, and not from the 0.7 m mesh of
    // the unused WheelFR.
    EXPECT_NEAR(controller->WheelColliders[0]->radius, 0.5f * 0.46f, 1e-5f);
}

TEST_F(CarControllerConfigureTest, OnlyWheelsOfThisCarAreTaken) {
    // Made before the car under test, with identical wheel names, so a search by name over the
    // whole scene could hit the wrong car first.
    auto* other = CarModel("OtherCar");
    auto* loose = GameObject::Create("WheelRR");  // a root object is nobody's wheel
    auto* car = CarModel("Sedan");
    auto* controller = car->AddComponent<CarController>();
    for (const char* name : kWheelNames) {
        Transform* found = controller->GetTransformWheel(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->root(), car->transform()) << name;
    }
    // The lookup accepts any object below the car, not just wheel models.
    EXPECT_EQ(controller->GetTransformWheel("Wheels"), car->transform()->Find("Wheels"));
    EXPECT_EQ(controller->GetTransformWheel("Sedan"), nullptr);  // the car itself has no parent
    EXPECT_EQ(controller->GetTransformWheel("Mirror"), nullptr);
    (void)other;
    (void)loose;
}

TEST_F(CarControllerConfigureTest, AMissingWheelModelStopsTheSetUpWithAnErrorAndTheCarStillRuns) {
    struct Case {
        const char* missing;
        // Equals the index of the absent wheel in the order FR, FL, RR, RL: without WheelRR the
        // two front colliders exist and both rear slots stay empty.
        std::size_t made;  // colliders made before the stop
    };
    for (auto c : {Case{"WheelFR", 0}, Case{"WheelRR", 2}, Case{"WheelRL", 3}}) {
        SCOPED_TRACE(c.missing);
        auto made = MakeTemplate("Sedan", [missing = c.missing] {
            auto* car = CarModel("Sedan", missing);
            car->AddComponent<CarController>()->Configure();
            car->AddComponent<FullThrottle>();
            return car;
        });
        auto* car = Instantiate(*made);
        auto* controller = car->GetComponent<CarController>();
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(static_cast<bool>(controller->WheelColliders[i]), i < c.made) << i;
        engine->RunFor(0.2);  // wheel visuals and Move with the wheels it has
        // Removes the car before the next case, so that each one runs alone. The engine is not
        // restarted, which lets the log add up over the loop.
        Object::DestroyImmediate(car);
    }
    // One error for each of the three cases: the set-up stops at the first absent wheel and does
    // not report the rest.
    EXPECT_EQ(CountLogged("no wheel model for wheel"), 3);
}

TEST_F(CarControllerConfigureTest, AWheelModelWithoutAMeshStopsTheSetUp) {
    auto* car = CarModel("Sedan");
    // Removes just the mesh and leaves the model, so the wheel is found by name and the set-up
    // fails later, when it needs a size.
    Object::DestroyImmediate(car->transform()->Find("Wheels/WheelFL")->GetComponent<MeshFilter>());
    auto* controller = car->AddComponent<CarController>();
    controller->Configure();
    EXPECT_TRUE(controller->WheelColliders[0]);
    EXPECT_FALSE(controller->WheelColliders[1]);
    // WheelRR has a proper mesh, yet its slot is empty because the set-up stopped at the wheel
    // before it.
    EXPECT_FALSE(controller->WheelColliders[2]);
    EXPECT_TRUE(Logged("WheelFL has no mesh"));
    // There are four slots, 0 to 3; an index beyond them gives null.
    EXPECT_EQ(controller->SetWheelComponent(7), nullptr);
}

}  // namespace
}  // namespace kv::test
