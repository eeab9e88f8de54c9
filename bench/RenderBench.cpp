// Frames per second of the play scene drawn by the OpenGL backend at 1280 x 720, and how a
// frame divides between game logic and drawing. Uses $DISPLAY when set, else its own Xvfb;
// with LIBGL_ALWAYS_SOFTWARE=1 (set for its own Xvfb) Mesa rasterises on the CPU.
#include "content/Content.h"
#include "content/ProcessState.h"
#include "engine/core/Engine.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/window/SdlWindow.h"
#include "game/flow/CharacterMenu.h"
#include "game/flow/MenuManager.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "testing/VirtualDisplay.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kv {
namespace {

void BM_PlaySceneFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    if (!std::getenv("DISPLAY") && !test::VirtualDisplay::Get().ok()) {
        state.SkipWithError("no display and Xvfb could not start");
        return;
    }
    Log::SetEcho(false);
    Engine engine;
    SdlWindow window;
    if (!window.Open({"Kestrovan benchmark", width, height, false})) {
        state.SkipWithError("no window");
        return;
    }
    auto renderer = std::make_unique<GlRenderBackend>(window);
    engine.AddSystem(&window);
    engine.AddSystem(renderer.get());
    ResetProcessState();
    RegisterContent();
    Prefs().SetString("GameType", "Offline");
    QualitySettings::SetVSyncCount(0);  // measure the frame, not the display's refresh
    engine.LoadSceneNow("Play");
    engine.TickFrames(30);  // the spawn, the first uploads

    double total = 0.0, drawing = 0.0;
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        engine.Tick(1.0 / 60.0);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        drawing += renderer->lastDrawSeconds();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = frames / total;
    state.counters["logic_ms"] = (total - drawing) / frames * 1000.0;
    state.counters["draw_ms"] = drawing / frames * 1000.0;
    state.counters["logic_share"] = (total - drawing) / total;
    state.counters["draw_share"] = drawing / total;
    engine.RemoveSystem(renderer.get());
    engine.RemoveSystem(&window);
}
BENCHMARK(BM_PlaySceneFrame)->Args({1280, 720})->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace kv
