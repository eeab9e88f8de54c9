// The traffic's costs on the first map, headless: a whole play-scene frame (game logic and
// physics) with the pools full and the cars driving around the truck, the heap allocations of
// such a frame, and one AI driver's per-frame and per-physics-step work.
#include "bench/AllocationCounter.h"
#include "bench/BenchScenes.h"
#include "engine/core/Engine.h"
#include "game/traffic/CarAIController.h"
#include "game/traffic/TrafficManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace kv {
namespace {

void BM_PlaySceneFrameWithTraffic(benchmark::State& state) {
    auto engine = bench::DrivingPlayScene(60.0);
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(state.max_iterations));  // no growth inside the counted frame
    uint64_t allocations = 0;
    int frames = 0, activeCars = 0, allocatingFrames = 0;
    for (auto _ : state) {
        const uint64_t before = bench::Allocations();
        const auto start = std::chrono::steady_clock::now();
        engine->Tick();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        const uint64_t made = bench::Allocations() - before;
        allocations += made;
        allocatingFrames += made > 0;
        ++frames;
        activeCars += TrafficManager::Instance()->ActiveCount();
    }
    bench::ReportMeanAndP99(state, times);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    // The frames that allocate at all: a car leaving its pool, a lamp changing, a horn.
    state.counters["allocating_frames"] = static_cast<double>(allocatingFrames) / frames;
    state.counters["active_cars"] = static_cast<double>(activeCars) / frames;
}
BENCHMARK(BM_PlaySceneFrameWithTraffic)->Unit(benchmark::kMicrosecond)->Iterations(3600);

// One driver's work for one frame: its per-frame step (sensors, throttle, recycling tests)
// and one physics step's share (waypoints, speed, steering).
void BM_CarAIControllerStep(benchmark::State& state) {
    auto engine = bench::DrivingPlayScene(60.0);
    CarAIController* driver = nullptr;
    for (auto* d : FindObjectsOfType<CarAIController>())
        if (d->gameObject()->activeInHierarchy()) driver = d;
    if (!driver) {
        state.SkipWithError("no car is driving");
        return;
    }
    for (auto _ : state) {
        driver->Update();
        driver->FixedUpdate();
        driver->stuckTimer = 0.0f;  // the world stands still here: keep the car out of the pool
    }
}
BENCHMARK(BM_CarAIControllerStep);

}  // namespace
}  // namespace kv
