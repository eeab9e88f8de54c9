// What the first map's scenery costs a frame: the play scene drawn by the OpenGL backend at
// 1280 x 720 on the town street, with the scenery (1) and with the map as it was without it (0):
// frame time, drawing time and draw calls. Uses $DISPLAY when set, else its own Xvfb with
// Mesa's software rasteriser (llvmpipe).
#include "bench/MapVariants.h"
#include "bench/WindowedEngine.h"
#include "content/world/MapBuilder.h"
#include "content/world/PlayMap.h"
#include "platform/prefs.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kv {

namespace {

void BM_PlaySceneFrameScenery(benchmark::State& state) {
    const bool scenery = state.range(0) != 0;
    WindowedEngine windowed;
    if (const char* why = windowed.Open(1280, 720)) {
        state.SkipWithError(why);
        return;
    }
    Engine& engine = windowed.engine;
    Prefs().SetString("GameType", "Offline");
    auto map = LoadFirstMap();
    UsePlayMap(scenery ? *map : WithoutScenery(*map));
    engine.LoadSceneNow("Play");
    engine.TickFrames(10);
    // The town street, looking up it toward the crossroads.
    if (GameObject* truck = GameObject::FindWithTag("Player"))
        truck->transform()->SetPositionAndRotation({-2.5f, 0.6f, -330.0f}, Quaternion::Euler(0, 0, 0));
    engine.TickFrames(60);

    double total = 0.0, drawing = 0.0, calls = 0.0;
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        engine.Tick(1.0 / 60.0);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        drawing += windowed.renderer->lastDrawSeconds();
        calls += windowed.renderer->lastDrawCalls();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = total / frames * 1000.0;
    state.counters["draw_ms"] = drawing / frames * 1000.0;
    state.counters["draw_calls"] = calls / frames;
}
BENCHMARK(BM_PlaySceneFrameScenery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace kv
