/*
 * Checks the traffic car templates twice: once for their structure and once under physics. The
 * first test builds each registered car in turn and looks for the tag, layer, wheel models,
 * colliders and body that the traffic code uses. The second drops a bus on a flat road and lets it
 * settle, then compares a wheel model with the pose of its collider.
 */
#include "content/traffic/TrafficCars.h"
#include "game/traffic/CarController.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "tests/support/SceneFixture.h"

namespace kv::test {
namespace {

class TrafficCarsTest : public SceneFixture {
protected:
    TrafficCarsTest() { RegisterTrafficCars(); }
};

TEST_F(TrafficCarsTest, EveryCategoryHoldsTaggedCarsOnTheTrafficLayerWithTheirWheelModels) {
    for (const char* category : kTrafficCategories) {
        auto cars = Resources::LoadAll<Template>(std::string("Traffic/") + category);
        // The plain "Car" category must offer at least two models, while one is enough for the
        // others.
        ASSERT_GE(cars.size(), std::string(category) == "Car" ? 2u : 1u) << category;
        for (const auto& t : cars) {
            SCOPED_TRACE(t->name);
            GameObject* car = Instantiate(*t);
            EXPECT_EQ(car->tag(), "Car");
            // Passing true brings in inactive children as well, so a hidden part left on another
            // layer is caught too.
            for (auto* part : car->GetComponentsInChildren<Transform>(true)) EXPECT_EQ(part->gameObject()->layer(), 6);
            auto* controller = car->GetComponent<CarController>();
            ASSERT_NE(controller, nullptr);
            for (const char* wheel : {"WheelFR", "WheelFL", "WheelRR", "WheelRL"}) {
                Transform* model = car->transform()->Find(wheel);
                ASSERT_NE(model, nullptr) << wheel;
                EXPECT_NE(model->GetComponent<MeshRenderer>(), nullptr);
            }
            EXPECT_EQ(controller->wheelsTransforms.WheelRL->name(), "WheelRL");
            for (const auto& collider : controller->WheelColliders) EXPECT_NE(collider, nullptr);
            auto* body = car->GetComponentInChildren<BoxCollider>();
            ASSERT_NE(body, nullptr);
            // The collider may sit on a child object, but it has to belong to the rigidbody on the
            // car's root.
            EXPECT_EQ(body->attachedRigidbody(), car->GetComponent<Rigidbody>());
            // Each car is removed at once, so the next one is built without it in the scene.
            Object::DestroyImmediate(car);
        }
    }
}

TEST_F(TrafficCarsTest, ACarSettlesOnItsWheelsAndTheWheelModelsFollowThem) {
    auto* ground = GameObject::Create("Road");
    ground->SetLayer(LayerMask::NameToLayer("Road"));
    auto* box = ground->AddComponent<BoxCollider>();
    box->SetSize({100, 1, 100});
    // A box 1 high centred at -0.5 has its top at y = 0, so heights measured below are heights
    // above the road.
    box->SetCenter({0, -0.5f, 0});
    GameObject* car = Instantiate(*Resources::LoadAll<Template>("Traffic/Bus").front(), {0, 0.1f, 0}, Quaternion::identity);
    engine->RunFor(2.0);
    auto* controller = car->GetComponent<CarController>();
    for (const auto& wheel : controller->WheelColliders) EXPECT_TRUE(wheel->isGrounded()) << wheel->gameObject()->name();
    EXPECT_LT(Vector3::Angle(car->transform()->up(), Vector3::up), 2.0f);
    Transform* model = car->transform()->Find("WheelFL");
    Vector3 pose;
    Quaternion spin;
    // Index 1 is the front left wheel, the partner of the model found above. Reordering
    // WheelColliders breaks this pairing.
    controller->WheelColliders[1]->GetWorldPose(pose, spin);
    EXPECT_LT(Vector3::Distance(model->position(), pose), 0.05f);
    // A wheel standing on a road at y = 0 has its centre one radius up. The 0.1 leaves room for
    // the suspension and the tyre.
    EXPECT_NEAR(model->position().y, controller->WheelColliders[1]->radius, 0.1f);
}

}  // namespace
}  // namespace kv::test
