// The engine's own costs: one frame with many updating components, and finding by tag.
#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace kv {
namespace {

/// The cheapest useful per-frame step: it touches its own state.
class Spinner : public Component {
public:
    void Update() override { angle += Time::deltaTime() * 90.0f; }
    float angle = 0;
};

std::unique_ptr<Engine> QuietEngine() {
    Log::SetEcho(false);
    return std::make_unique<Engine>();
}

// A frame of the game loop (fixed steps included) with N components that each update.
void BM_FrameWithUpdatingComponents(benchmark::State& state) {
    auto engine = QuietEngine();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) GameObject::Create("Spinner" + std::to_string(i))->AddComponent<Spinner>();
    engine->Tick();  // Start for all
    for (auto _ : state) engine->Tick();
    state.counters["components"] = n;
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same, with the components spread over a hierarchy and half of the objects inactive.
void BM_FrameWithInactiveHalf(benchmark::State& state) {
    auto engine = QuietEngine();
    for (int i = 0; i < 100; ++i) {
        auto* parent = GameObject::Create("Group" + std::to_string(i));
        for (int j = 0; j < 100; ++j) GameObject::Create("Item", parent->transform())->AddComponent<Spinner>();
        if (i % 2) parent->SetActive(false);
    }
    engine->Tick();
    for (auto _ : state) engine->Tick();
}
BENCHMARK(BM_FrameWithInactiveHalf)->Unit(benchmark::kMicrosecond);

// FindWithTag among 10,000 objects, the tagged one made last.
void BM_FindWithTag(benchmark::State& state) {
    auto engine = QuietEngine();
    for (int i = 0; i < 9999; ++i) GameObject::Create("Car" + std::to_string(i))->SetTag(i % 2 ? "Car" : "Untagged");
    GameObject::Create("Truck")->SetTag("Player");
    for (auto _ : state) benchmark::DoNotOptimize(GameObject::FindWithTag("Player"));
}
BENCHMARK(BM_FindWithTag);

// All 5,000 objects with a tag among 10,000.
void BM_FindGameObjectsWithTag(benchmark::State& state) {
    auto engine = QuietEngine();
    for (int i = 0; i < 10000; ++i) GameObject::Create("Car" + std::to_string(i))->SetTag(i % 2 ? "Car" : "Untagged");
    for (auto _ : state) benchmark::DoNotOptimize(GameObject::FindGameObjectsWithTag("Car"));
}
BENCHMARK(BM_FindGameObjectsWithTag)->Unit(benchmark::kMicrosecond);

// Finding by name walks the hierarchy: the slow path, for comparison.
void BM_FindByName(benchmark::State& state) {
    auto engine = QuietEngine();
    for (int i = 0; i < 9999; ++i) GameObject::Create("Car" + std::to_string(i));
    GameObject::Create("Truck");
    for (auto _ : state) benchmark::DoNotOptimize(GameObject::Find("Truck"));
}
BENCHMARK(BM_FindByName)->Unit(benchmark::kMicrosecond);

// Unloading a scene of N objects, all tagged and most of them roots: time per object stays flat
// as N grows (removal from the tag index and from the scene's roots is constant time).
void BM_UnloadSceneOfTaggedObjects(benchmark::State& state) {
    auto engine = QuietEngine();
    const int n = static_cast<int>(state.range(0));
    SceneManager::Register("Crowd", [n](Scene&) {
        for (int i = 0; i < n; ++i) {
            auto* go = GameObject::Create("Item");
            go->SetTag(i % 2 ? "Car" : "Untagged");
            if (i % 4 == 0) GameObject::Create("Child", go->transform());
        }
    });
    SceneManager::Register("Empty", [](Scene&) {});
    for (auto _ : state) {
        state.PauseTiming();
        engine->LoadSceneNow("Crowd");
        state.ResumeTiming();
        engine->LoadSceneNow("Empty");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_UnloadSceneOfTaggedObjects)->RangeMultiplier(8)->Range(1 << 12, 1 << 18)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv
