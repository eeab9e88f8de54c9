// Physics costs: one step with the player's truck and 40 (and 200) traffic cars on a road mesh
// of 100,000 triangles, ray casts against that mesh, and one vehicle's wheel step.
#include "bench/BenchScenes.h"
#include "content/traffic/TrafficCars.h"
#include "content/trucks/TruckPhysics.h"
#include "engine/core/Engine.h"
#include "engine/vehicle/WheelSolver.h"
#include "game/traffic/CarController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace kv {
namespace {

// A 2 km by 40 m road in 4 m x 0.4 m cells, gently rolling: 100,000 triangles.
void Road() {
    auto mesh = std::make_shared<PhysicsMesh>();
    const int along = 500, across = 100;
    for (int i = 0; i <= along; ++i)
        for (int j = 0; j <= across; ++j) {
            // z runs from -1000 to 1000 and x from -20 to 20; the height stays within 0.3 of zero.
            float z = static_cast<float>(i) * 4.0f - 1000.0f;
            mesh->vertices.push_back({static_cast<float>(j) * 0.4f - 20.0f, 0.3f * std::sin(z * 0.05f), z});
        }
    for (int i = 0; i < along; ++i)
        for (int j = 0; j < across; ++j) {
            // A row holds across + 1 = 101 vertices, so the same place in the next row is 101
            // further on: cell i = 1, j = 0 has a = 101, b = 102, c = 202, d = 203. Both triangles
            // are listed with the same winding.
            int a = i * (across + 1) + j, b = a + 1, c = a + across + 1, d = c + 1;
            mesh->triangles.insert(mesh->triangles.end(), {a, b, c, b, d, c});
        }
    auto* road = GameObject::Create("Road");
    road->SetLayer(LayerMask::NameToLayer("Road"));
    road->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
}

// A traffic car as the game has it: the first template of "Traffic/Car".
CarController* TrafficCar(Vector3 at) {
    auto cars = Resources::LoadAll<Template>("Traffic/Car");
    GameObject* car = Instantiate(*cars.front(), at, Quaternion::identity);
    return car->GetComponent<CarController>();
}

// A scene and pointers into it. The truck and the cars are not owned here; the engine sits behind
// a unique_ptr, so returning this by value leaves it at the same address.
struct Traffic {
    std::unique_ptr<Engine> engine;
    VehicleController* truck;
    std::vector<CarController*> cars;
};

// The truck, and the cars four to a row 15 m apart ahead of it.
Traffic Scene(int carCount = 40) {
    Log::SetEcho(false);
    Traffic t{std::make_unique<Engine>(), nullptr, {}};
    Road();
    RegisterTrafficCars();
    auto* root = GameObject::Create("Truck");
    root->transform()->SetPosition({0, 0.5f, -900});
    t.truck = AddTruckPhysics(root);
    t.truck->throttleInput = 0.6f;
    for (int i = 0; i < carCount; ++i)
        t.cars.push_back(TrafficCar({static_cast<float>(i % 4) * 4.0f - 6.0f, 0.6f, static_cast<float>(i / 4) * 15.0f - 850.0f}));
    for (int i = 0; i < 120; ++i) t.engine->Tick();  // everything settles on its wheels
    return t;
}

constexpr float kCruiseKmh = 60.0f;

void StepTruckAndCars(benchmark::State& state, int carCount) {
    Traffic t = Scene(carCount);
    auto& world = PhysicsWorld::Of(*t.engine);
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(state.max_iterations));
    // Part throttle up to a cruising speed, as the anchor drives its vehicles: the truck stays
    // behind the cars and all of them stay on the road for the whole run.
    auto drive = [&] {
        t.truck->throttleInput = t.truck->rigidbody()->velocity().magnitude() * 3.6f < kCruiseKmh ? 0.6f : 0.0f;
        for (auto* car : t.cars) car->Move(car->m_Rigidbody->velocity().magnitude() * 3.6f < kCruiseKmh ? 0.5f : 0.0f, 0.0f, 0.0f, 0.0f);
    };
    for (auto _ : state) {
        drive();
        const double start = bench::ThreadCpuMicros();
        world.FixedStep(0.02f);
        times.push_back(bench::ThreadCpuMicros() - start);
    }
    bench::ReportMeanAndP99(state, times);
    // A check on the scene: every car still on its wheels, on the road, at the end.
    int onGround = 0, wheels = 0;
    for (auto* car : t.cars)
        for (auto& w : car->WheelColliders)
            if (w) onGround += w->isGrounded() ? 1 : 0, ++wheels;
    state.counters["wheels_on_ground"] = wheels ? static_cast<double>(onGround) / wheels : 0.0;
    float farthest = -1e9f;
    for (auto* car : t.cars) farthest = std::max(farthest, car->transform()->position().z);
    state.counters["farthest_car_z"] = farthest;
}

void BM_PhysicsStepTruckAnd40Cars(benchmark::State& state) { StepTruckAndCars(state, 40); }
BENCHMARK(BM_PhysicsStepTruckAnd40Cars)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// A busy road: 200 cars in 50 rows.
void BM_PhysicsStepTruckAnd200Cars(benchmark::State& state) { StepTruckAndCars(state, 200); }
BENCHMARK(BM_PhysicsStepTruckAnd200Cars)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_RaycastAgainstRoad(benchmark::State& state) {
    Traffic t = Scene();
    uint32_t seed = 12345;
    auto next = [&seed] {
        // The fixed seed gives the same rays in each run. The arithmetic wraps modulo 2^32; the
        // upper 24 bits fit a float exactly and give a value from 0 up to, but not including, 1.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    RaycastHit hit;
    int hits = 0;
    for (auto _ : state) {
        // The starts keep 1 m inside the road's sides and 50 m inside its ends. A 20 m ray from 5
        // m up reaches well below the lowest dip.
        Vector3 from{next() * 38.0f - 19.0f, 5.0f, next() * 1900.0f - 950.0f};
        hits += Physics::Raycast(from, Vector3::down, hit, 20.0f, 1 << LayerMask::NameToLayer("Road")) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastAgainstRoad);

// The wheel step of one vehicle: casts, suspension, slip and the friction solve.
void BM_WheelStep(benchmark::State& state) {
    Traffic t = Scene();
    bool truck = state.range(0) == 1;
    std::vector<WheelCollider*> wheels;
    Rigidbody* body;
    if (truck) {
        for (auto& w : t.truck->wheels) wheels.push_back(w.get());
        body = t.truck->rigidbody();
    } else {
        for (auto& w : t.cars.front()->WheelColliders) wheels.push_back(w.get());
        body = t.cars.front()->m_Rigidbody.get();
    }
    auto& solver = t.engine->Service<WheelSolver>();
    for (auto _ : state) {
        solver.SolveBody(*body, wheels.data(), static_cast<int>(wheels.size()), 0.02f);
        // No world step runs in this loop to use up forces, so they are cleared here, or they
        // would add up from one iteration to the next.
        body->body()->rb->clearForces();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(wheels.size()));
    state.SetLabel(truck ? "truck, 6 sphere-cast wheels" : "traffic car, 4 ray wheels");
}
BENCHMARK(BM_WheelStep)->Arg(1)->Arg(0)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace kv
