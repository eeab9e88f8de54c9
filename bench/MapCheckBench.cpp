// The map checker on hostile descriptions: many problems and deep nesting. Time per byte stays
// flat as the description grows (the problems' lines come from a line table, nearness from a
// grid), where it used to grow with the square of the problem count.
#include "tools/world/MapDescription.h"

#include <benchmark/benchmark.h>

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

}  // namespace
}  // namespace kv
