// Frames per second of the play scene drawn by the OpenGL backend at 1280 x 720, and how a
// frame divides between game logic and drawing. Uses $DISPLAY when set, else its own Xvfb;
// with LIBGL_ALWAYS_SOFTWARE=1 (set for its own Xvfb) Mesa rasterises on the CPU.
#include "bench/WindowedEngine.h"
#include "game/flow/CharacterMenu.h"
#include "game/flow/MenuManager.h"
#include "platform/prefs.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kv {
namespace {

void BM_PlaySceneFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    WindowedEngine windowed;
    if (const char* why = windowed.Open(width, height)) {
        state.SkipWithError(why);
        return;
    }
    Engine& engine = windowed.engine;
    Prefs().SetString("GameType", "Offline");
    engine.LoadSceneNow("Play");
    engine.TickFrames(30);  // the spawn, the first uploads

    double total = 0.0, drawing = 0.0;
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        engine.Tick(1.0 / 60.0);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        drawing += windowed.renderer->lastDrawSeconds();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = frames / total;
    state.counters["logic_ms"] = (total - drawing) / frames * 1000.0;
    state.counters["draw_ms"] = drawing / frames * 1000.0;
    state.counters["logic_share"] = (total - drawing) / total;
    state.counters["draw_share"] = drawing / total;
}
BENCHMARK(BM_PlaySceneFrame)->Args({1280, 720})->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace kv
