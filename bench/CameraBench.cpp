// The camera rig's cost per frame in the play scene while the truck drives the first map's road,
// one figure per view (the orbit view sweeps a sphere against the world every frame).
#include "bench/BenchScenes.h"
#include "content/Content.h"
#include "engine/core/Engine.h"
#include "game/cameras/CameraController.h"
#include "game/vehicle/GameInput.h"
#include "platform/ads.h"
#include "platform/prefs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace kv {
namespace {

void BM_CameraRigFrameWhileDriving(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    ConsentInformation::Record(true);
    RegisterContent();
    Prefs().SetString("GameType", "Offline");
    engine.LoadSceneNow("Play");
    GameObject* rigObject = GameObject::Find("CameraController");
    auto* rig = rigObject ? rigObject->GetComponent<CameraController>() : nullptr;
    if (!rig) {
        state.SkipWithError("no camera rig in the play scene");
        return;
    }
    rig->SetModeIndex(static_cast<int>(state.range(0)));
    GameInput::accelAmount = 1.0f;
    engine.RunFor(5.0);  // under way
    // The engine leaves the rig alone; each frame the benchmark runs the rig's step itself, after
    // the frame's movement, where the engine would.
    rig->SetEnabled(false);
    std::vector<double> times;
    for (auto _ : state) {
        engine.Tick();
        auto began = std::chrono::steady_clock::now();
        rig->LateUpdate();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began).count());
    }
    bench::ReportMeanAndP99(state, times);
    state.SetLabel(std::string(CameraController::ModeName(rig->mode)));
}

// Driver, Follow, Orbit, LookAt, Free, Cinematic. A few thousand frames: the truck stays on the road.
BENCHMARK(BM_CameraRigFrameWhileDriving)->DenseRange(0, 5)->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv
