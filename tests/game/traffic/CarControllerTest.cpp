/*
 * Puts a four-wheeled car on a flat or tilted road and checks what CarController makes of the
 * throttle it is given. Ground lays the road and Car builds body, wheels and controller; the tests
 * of Move then run the engine, call it and read wheel torque or body velocity back. AdjustTorque
 * is called directly with a slip value instead. In the last test the Throttle component makes the
 * calls, so Move and the physics work on each other for half a minute.
 */
#include "game/traffic/CarController.h"
#include "tests/support/SceneFixture.h"

#include <cmath>

namespace kv::test {
namespace {

// Calls Move once per frame, as the AI driver does.
struct Throttle : Component {
    float accel = 1.0f;
    void Update() override { GetComponent<CarController>()->Move(accel, 0.0f, 0.0f, 0.0f); }
};

class CarControllerTest : public SceneFixture {
protected:
    /// A grid of 50 m cells tilted `slope` degrees, rising toward +z.
    void Ground(float slope = 0.0f) {
        auto mesh = PhysicsMesh::FlatGrid(60, 50.0f);
        auto* g = GameObject::Create("Road");
        g->SetLayer(LayerMask::NameToLayer("Road"));
        g->transform()->SetRotation(Quaternion::Euler(-slope, 0, 0));
        g->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
    }
    /// A traffic car as its set-up leaves it: body, four ray wheels, the controller.
    CarController* Car(float slope = 0.0f) {
        auto* car = GameObject::Create("Car");
        car->SetTag("Car");
        car->SetLayer(LayerMask::NameToLayer("Traffic"));
        Quaternion tilt = Quaternion::Euler(-slope, 0, 0);
        // The tilt also turns the 0.45 m offset, so the car stands square to a road of the same
        // slope: at 12 degrees y = 0.44, z = -0.09. The wheels reach down to 0.45 + 0.2 - 0.28 -
        // 0.34 = 0.03 m above the road, so a car that is free to move first drops onto it.
        car->transform()->SetPositionAndRotation(tilt * Vector3{0, 0.45f, 0}, tilt);
        auto* body = GameObject::Create("Body", car->transform());
        body->transform()->SetLocalPosition({0, 0.6f, 0});
        body->AddComponent<BoxCollider>()->SetSize({1.8f, 0.9f, 4.2f});
        car->AddComponent<Rigidbody>()->interpolation = RigidbodyInterpolation::Interpolate;
        auto* controller = car->AddComponent<CarController>();
        controller->centerOfMassOffset = {0, 0.4f, 0};
        // The order matters: 0 and 1 are the front pair (z = 1.4), 2 and 3 the rear pair. The
        // torque table and the slope test index the wheels this way.
        const char* names[] = {"WheelFR", "WheelFL", "WheelRR", "WheelRL"};
        const Vector3 places[] = {{0.8f, 0.2f, 1.4f}, {-0.8f, 0.2f, 1.4f}, {0.8f, 0.2f, -1.4f}, {-0.8f, 0.2f, -1.4f}};
        for (std::size_t i = 0; i < 4; ++i) {
            auto* go = GameObject::Create(std::string(names[i]) + "-WheelCollider", car->transform());
            go->transform()->SetLocalPosition(places[i]);
            auto* w = go->AddComponent<WheelCollider>();
            w->suspensionDistance = 0.28f;
            w->radius = 0.34f;
            w->mass = 100.0f;
            controller->WheelColliders[i] = w;
        }
        return controller;
    }
};

TEST_F(CarControllerTest, DriveTypeDecidesWhichWheelsGetTheTorque) {
    Ground();
    struct Case {
        CarDriveType type;
        std::array<float, 4> torque;
    };
    // Full throttle shares 4000 among the driven wheels: 4000 / 2 = 2000 each on one axle, 4000 /
    // 4 = 1000 each on both.
    for (auto c : {Case{CarDriveType::RearWheelDrive, {0, 0, 2000, 2000}},
                   Case{CarDriveType::FrontWheelDrive, {2000, 2000, 0, 0}},
                   Case{CarDriveType::FourWheelDrive, {1000, 1000, 1000, 1000}}}) {
        CarController* car = Car();
        car->m_CarDriveType = c.type;
        engine->RunFor(0.5);
        car->Move(1.0f, 0.0f, 0.0f, 0.0f);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(car->WheelColliders[i]->motorTorque, c.torque[i]) << i;
        Object::DestroyImmediate(car->gameObject());
    }
}

TEST_F(CarControllerTest, OnASlopeSteeperThanTenDegreesTheThrottleGetsAPush) {
    for (auto [slope, torque] : {std::pair{12.0f, 2000.0f}, std::pair{9.0f, 1800.0f}}) {
        StartEngine(nullptr);
        Ground(slope);
        CarController* car = Car(slope);
        car->GetComponent<Rigidbody>()->SetIsKinematic(true);  // held in place for the look
        engine->RunFor(0.1);
        EXPECT_EQ(car->IsOnSlope(), slope > 10.0f);
        // On 9 degrees a rear wheel gets 0.9 * 2000 = 1800. On 12 degrees the push brings it to
        // the full 2000, while AccelInput still reports the 0.9 that was asked for.
        car->Move(0.9f, 0.0f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(car->AccelInput(), 0.9f);
        EXPECT_NEAR(car->WheelColliders[2]->motorTorque, torque, 0.01f) << slope;
    }
}

TEST_F(CarControllerTest, SpeedIsCutAtTheCapAndReadInMph) {
    Ground();
    CarController* car = Car();
    engine->RunFor(0.5);
    auto* rb = car->GetComponent<Rigidbody>();
    rb->SetVelocity({0, 0, 10.0f});
    EXPECT_NEAR(car->CurrentSpeed(), 22.37f, 0.01f);
    // 42 m/s is 151.2 km/h. Move has to bring it down to 150 / 3.6 = 41.667 m/s even without
    // throttle; the cap counts in km/h although CurrentSpeed answers in mph.
    rb->SetVelocity({0, 0, 42.0f});
    car->Move(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(rb->velocity().magnitude(), 41.667f, 0.01f);
    EXPECT_FLOAT_EQ(car->MaxSpeed(), 150.0f);
}

TEST_F(CarControllerTest, TractionControlStepsTheTorqueBy5) {
    CarController* car = Car();
    engine->Tick();
    // A slip of 0.4 already costs a step, 4000 to 3995, while 0.39 gives one back. Two steps back
    // would make 4005, so the second one meets the cap. The slip is passed in, so no road is
    // needed.
    car->AdjustTorque(0.4f);
    EXPECT_FLOAT_EQ(car->m_CurrentTorque, 3995.0f);
    car->AdjustTorque(0.39f);
    car->AdjustTorque(0.39f);
    EXPECT_FLOAT_EQ(car->m_CurrentTorque, 4000.0f);  // capped at full torque
    car->m_CurrentTorque = 2.0f;
    car->AdjustTorque(0.5f);
    EXPECT_FLOAT_EQ(car->m_CurrentTorque, -3.0f);  // one step below zero at most
    car->AdjustTorque(0.5f);
    EXPECT_FLOAT_EQ(car->m_CurrentTorque, 2.0f);  // not above zero: it rises again
}

TEST_F(CarControllerTest, TheVelocityTurnsWithSmallHeadingChangesOnly) {
    Ground();
    CarController* car = Car();
    engine->RunFor(1.0);
    auto* rb = car->GetComponent<Rigidbody>();
    for (auto [change, turned] : {std::pair{8.0f, true}, std::pair{12.0f, false}}) {
        rb->SetVelocity({0, 0, 5.0f});
        // The headings are subtracted as they are: 0 - 352 = -352, far too large to count as a
        // small turn.
        car->m_OldRotation = 360.0f - change;  // heading now is 0
        car->Move(0.0f, 0.0f, 0.0f, 0.0f);
        float angle = Vector3::SignedAngle(Vector3::forward, rb->velocity(), Vector3::up);
        EXPECT_NEAR(angle, 0.0f, 0.01f) << change;  // 352 to 0 is a wrap: never applied
        // Here the difference is the change itself: 8 degrees turns the velocity by 8, and 12
        // leaves it as it was.
        car->m_OldRotation = car->transform()->eulerAngles().y + (turned ? -change : -change);
        rb->SetVelocity({0, 0, 5.0f});
        car->Move(0.0f, 0.0f, 0.0f, 0.0f);
        angle = Vector3::SignedAngle(Vector3::forward, rb->velocity(), Vector3::up);
        EXPECT_NEAR(angle, turned ? change : 0.0f, 0.01f) << change;
    }
}

TEST_F(CarControllerTest, AnAICarReachesAndHoldsItsTopSpeedCap) {
    Ground();
    CarController* car = Car();
    car->gameObject()->AddComponent<Throttle>();
    auto* rb = car->GetComponent<Rigidbody>();
    engine->RunFor(30.0);
    float reached = rb->velocity().magnitude() * 3.6f;
    float lowest = 1000.0f, highest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        engine->Tick();
        float kmh = rb->velocity().magnitude() * 3.6f;
        lowest = std::min(lowest, kmh);
        highest = std::max(highest, kmh);
    }
    EXPECT_GT(reached, 145.0f);
    EXPECT_GT(lowest, 145.0f);
    EXPECT_LT(highest, 150.5f);
}

}  // namespace
}  // namespace kv::test
