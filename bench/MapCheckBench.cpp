// The map checker on hostile descriptions: many problems and deep nesting. Time per byte stays
// flat as the description grows (the problems' lines come from a line table, nearness from a
// grid), where it used to grow with the square of the problem count.
#include "content/Content.h"
#include "content/world/MapBuilder.h"
#include "content/world/PlayMap.h"
#include "engine/core/Engine.h"
#include "platform/prefs.h"
#include "tools/world/MapDescription.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <string>

namespace kv {
namespace {

// A sound map with `count` unknown keys in front: each is one problem with its line.
std::string WithStrayKeys(std::size_t count) {
    std::string text = "{";
    for (std::size_t i = 0; i < count; ++i) text += "\n  \"stray" + std::to_string(i) + "\": 0,";
    text += R"(
  "format": 1, "name": "Bench",
  "spawns": {"offline": {"position": [0, 0.5, 2]}, "online": [)";
    for (int i = 0; i < 10; ++i) text += std::string(i ? ", " : "") + R"({"position": [)" + std::to_string(10 * i) + ", 0.5, 2]}";
    text += R"(]},
  "roads": [{"id": "main", "points": [[0, 0, 0], [500, 0, 0]]}]
})";
    return text;
}

void BM_CheckManyProblems(benchmark::State& state) {
    const std::string text = WithStrayKeys(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(CheckMap(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CheckManyProblems)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// GPS nodes far from the only road: the nearness check of each is a grid look-up.
void BM_CheckManyFarNodes(benchmark::State& state) {
    std::string nodes;
    for (int i = 0; i < state.range(0); ++i)
        nodes += std::string(i ? ", " : "") + R"({"id": "n)" + std::to_string(i) + R"(", "position": [)" +
                 std::to_string(i % 20000) + ", 0, 900]}";
    std::string text = WithStrayKeys(0);
    text.insert(text.rfind('}'), R"(, "gps": {"nodes": [)" + nodes + "]}");
    for (auto _ : state) benchmark::DoNotOptimize(CheckMap(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CheckManyFarNodes)->RangeMultiplier(8)->Range(64, 2048)->Unit(benchmark::kMillisecond);

void BM_CheckDeepNesting(benchmark::State& state) {
    const auto depth = static_cast<std::size_t>(state.range(0));
    const std::string text = "{\"format\": 1, \"name\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
    for (auto _ : state) benchmark::DoNotOptimize(CheckMap(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CheckDeepNesting)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

// The first map with `count` more points of one kind, as the checker would pass it: destinations
// (0) or cranes (1) in rows north of the town, or (2) one more yard whose outline has `count`
// corners on a 900 m circle.
MapDescription WithManyPoints(int kind, int count) {
    MapDescription map = *LoadFirstMap();
    for (int i = 0; i < count; ++i) {
        const Vector3 at{-1000.0f + 20.0f * static_cast<float>(i % 100), 0.5f, 2000.0f + 20.0f * static_cast<float>(i / 100)};
        if (kind == 0) map.destinations.push_back({"Many" + std::to_string(i), {at, 0.0f}});
        if (kind == 1) map.cranes.push_back({at, 0.0f});
    }
    if (kind == 2) {
        MapArea yard{"many", {}, 0.0f, {}, true};
        for (int i = 0; i < count; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
            yard.outline.push_back({3000.0f + 900.0f * std::cos(a), 3000.0f + 900.0f * std::sin(a)});
        }
        map.areas.push_back(yard);
    }
    return map;
}

// Opening the play scene on such a map, as `kestrovan --map` does: world, markers and all.
// peak_rss_mb is the process's high-water mark so far (run one case alone to read it).
void BM_OpenPlayManyPoints(benchmark::State& state) {
    Log::SetEcho(false);
    const MapDescription map = WithManyPoints(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        RegisterContent();
        Prefs().SetString("GameType", "Offline");
        UsePlayMap(map);
        state.ResumeTiming();
        if (!engine->LoadSceneNow("Play")) state.SkipWithError("the play scene did not load");
        engine->Tick();
        state.PauseTiming();
        state.counters["markers"] = static_cast<double>(
            GameObject::FindGameObjectsWithTag("Teleport").size() + GameObject::FindGameObjectsWithTag("Crane").size());
        engine.reset();
        state.ResumeTiming();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_OpenPlayManyPoints)
    ->Args({0, 0})
    ->Args({0, 2048})
    ->Args({1, 2048})
    ->Args({2, 8})
    ->Args({2, 64})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace kv
