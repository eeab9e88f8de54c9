// Building the first map's world at scene load: the description read and checked, then every
// road, strip, area, lane and point made with its meshes and colliders.
#include "bench/MapVariants.h"
#include "content/world/MapBuilder.h"
#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

namespace kv {

namespace {

void BM_BuildFirstMap(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    const bool scenery = state.range(0) != 0;
    for (auto _ : state) {
        auto map = LoadFirstMap();
        if (!scenery) map = WithoutScenery(*map);
        GameObject* world = BuildWorld(*map);
        engine.Tick();  // the first physics step, where colliders join the physics world
        benchmark::DoNotOptimize(world);
        state.PauseTiming();
        Object::DestroyImmediate(world);
        engine.Tick();
        state.ResumeTiming();
    }
}
// 1: as the game builds it; 0: the map as it was before its scenery.
BENCHMARK(BM_BuildFirstMap)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_CheckFirstMap(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LoadFirstMap());
}
BENCHMARK(BM_CheckFirstMap)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv
