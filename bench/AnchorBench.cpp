// The anchor the physics step is measured against: Bullet's own ray-cast vehicles on the scene of
// BM_PhysicsStepTruckAnd40Cars, written straight on Bullet (no engine): the same 100,000-triangle
// road, a 9 t six-wheel truck with its wheel places and a 1.5 t hatchback for each of the 40
// cars, four to a row, all stepped 20 ms at a time.
#include "bench/BenchScenes.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kv {
namespace {

struct AnchorVehicle {
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btBoxShape> box;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btRaycastVehicle> vehicle;
};

struct AnchorWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btDefaultVehicleRaycaster raycaster{&world};
    btRaycastVehicle::btVehicleTuning tuning;

    std::vector<btVector3> vertices;
    std::vector<int> triangles;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::unique_ptr<btBvhTriangleMeshShape> roadShape;
    std::unique_ptr<btRigidBody> road;
    std::vector<std::unique_ptr<AnchorVehicle>> vehicles;

    AnchorWorld() { world.setGravity({0, -9.81f, 0}); }
    ~AnchorWorld() {
        for (auto& v : vehicles) {
            world.removeAction(v->vehicle.get());
            world.removeRigidBody(v->body.get());
        }
        world.removeRigidBody(road.get());
    }

    // A 2 km by 40 m road in 4 m x 0.4 m cells, gently rolling (as the engine's bench builds it).
    void Road() {
        const int along = 500, across = 100;
        for (int i = 0; i <= along; ++i)
            for (int j = 0; j <= across; ++j) {
                float z = static_cast<float>(i) * 4.0f - 1000.0f;
                vertices.emplace_back(static_cast<float>(j) * 0.4f - 20.0f, 0.3f * std::sin(z * 0.05f), z);
            }
        for (int i = 0; i < along; ++i)
            for (int j = 0; j < across; ++j) {
                int a = i * (across + 1) + j, b = a + 1, c = a + across + 1, d = c + 1;
                triangles.insert(triangles.end(), {a, b, c, b, d, c});
            }
        meshData = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(triangles.size() / 3), triangles.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(vertices.size()), &vertices[0][0], static_cast<int>(sizeof(btVector3)));
        roadShape = std::make_unique<btBvhTriangleMeshShape>(meshData.get(), true);
        // A static rigid body, not a bare collision object: Bullet's vehicle ray caster only
        // stands wheels on rigid bodies.
        road = std::make_unique<btRigidBody>(0.0f, nullptr, roadShape.get());
        world.addRigidBody(road.get());
    }

    struct Wheel {
        btVector3 at;
        bool front;
    };

    btRaycastVehicle* Vehicle(const btVector3& at, float mass, const btVector3& half, const btVector3& boxCentre,
                              float centreOfMassY, float radius, float rest, float stiffness,
                              const std::vector<Wheel>& wheels) {
        auto v = std::make_unique<AnchorVehicle>();
        v->box = std::make_unique<btBoxShape>(half);
        v->shape = std::make_unique<btCompoundShape>();
        // The chassis frame sits at the centre of mass: the box is placed relative to it.
        v->shape->addChildShape(btTransform(btQuaternion::getIdentity(), boxCentre - btVector3(0, centreOfMassY, 0)),
                                v->box.get());
        btVector3 inertia;
        v->shape->calculateLocalInertia(mass, inertia);
        v->motion = std::make_unique<btDefaultMotionState>(
            btTransform(btQuaternion::getIdentity(), at + btVector3(0, centreOfMassY, 0)));
        v->body = std::make_unique<btRigidBody>(mass, v->motion.get(), v->shape.get(), inertia);
        v->body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(v->body.get());
        tuning.m_suspensionStiffness = stiffness;
        tuning.m_suspensionDamping = 2.3f;
        tuning.m_suspensionCompression = 4.4f;
        tuning.m_frictionSlip = 1.2f;
        tuning.m_maxSuspensionTravelCm = rest * 100.0f;
        tuning.m_maxSuspensionForce = mass * 9.81f;  // the default 6 kN would drop the truck on its belly
        v->vehicle = std::make_unique<btRaycastVehicle>(tuning, v->body.get(), &raycaster);
        v->vehicle->setCoordinateSystem(0, 1, 2);
        world.addAction(v->vehicle.get());
        for (const Wheel& w : wheels)
            v->vehicle->addWheel(w.at - btVector3(0, centreOfMassY, 0), {0, -1, 0}, {-1, 0, 0}, rest, radius, tuning,
                                 w.front);
        btRaycastVehicle* out = v->vehicle.get();
        vehicles.push_back(std::move(v));
        return out;
    }
};

void BM_AnchorBulletRaycastVehicleTruckAnd40Cars(benchmark::State& state) {
    AnchorWorld a;
    a.Road();
    // The truck: 9 t, the chassis and cab as one box, six wheels of 0.52 m.
    std::vector<AnchorWorld::Wheel> truckWheels;
    for (float z : {2.6f, -1.0f, -2.3f})
        for (float x : {-1.0f, 1.0f}) truckWheels.push_back({{x, 0.67f, z}, z > 0});
    btRaycastVehicle* truck = a.Vehicle({0, 0.5f, -900}, 9000.0f, {1.2f, 1.2f, 3.5f}, {0, 1.9f, 0.1f}, 0.95f, 0.52f,
                                        0.3f, 24.0f, truckWheels);
    // The cars: the hatchback, 3.85 m by 1.7 m, wheels of 0.31 m on a 2.5 m base and 1.45 m track.
    std::vector<AnchorWorld::Wheel> carWheels;
    for (float z : {1.25f, -1.25f})
        for (float x : {0.725f, -0.725f}) carWheels.push_back({{x, 0.46f, z}, z > 0});
    std::vector<btRaycastVehicle*> cars;
    for (int i = 0; i < 40; ++i)
        cars.push_back(a.Vehicle({static_cast<float>(i % 4) * 4.0f - 6.0f, 0.6f, static_cast<float>(i / 4) * 15.0f - 850.0f},
                                 1500.0f, {0.85f, 0.55f, 1.925f}, {0, 1.0f, 0.075f}, 0.45f, 0.31f, 0.25f, 30.0f,
                                 carWheels));
    // Part throttle up to a cruising speed, as the engine's truck and cars hold theirs: all stay
    // on the 2 km road for the whole run.
    auto drive = [&] {
        const bool truckPulls = truck->getCurrentSpeedKmHour() < 60.0f;
        for (int w = 0; w < truck->getNumWheels(); ++w) truck->applyEngineForce(truckPulls && w >= 2 ? 0.6f * 9000.0f : 0.0f, w);
        for (auto* car : cars) {
            const bool pulls = car->getCurrentSpeedKmHour() < 60.0f;
            for (int w = 0; w < 2; ++w) car->applyEngineForce(pulls ? 0.5f * 2200.0f / 0.31f / 2.0f : 0.0f, w);
        }
    };
    for (int i = 0; i < 120; ++i) {  // everything settles on its wheels
        drive();
        a.world.stepSimulation(0.02f, 1, 0.02f);
    }
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        drive();
        const double start = bench::ThreadCpuMicros();
        a.world.stepSimulation(0.02f, 1, 0.02f);
        times.push_back(bench::ThreadCpuMicros() - start);
    }
    bench::ReportMeanAndP99(state, times);
    // A check on the scene: every vehicle still on its wheels, on the road, at the end.
    int onGround = 0, wheels = 0;
    for (auto& v : a.vehicles)
        for (int w = 0; w < v->vehicle->getNumWheels(); ++w, ++wheels)
            onGround += v->vehicle->getWheelInfo(w).m_raycastInfo.m_isInContact ? 1 : 0;
    state.counters["wheels_on_ground"] = static_cast<double>(onGround) / wheels;
}
BENCHMARK(BM_AnchorBulletRaycastVehicleTruckAnd40Cars)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
}  // namespace kv
