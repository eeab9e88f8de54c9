#pragma once
// What several benchmarks share: the play scene with the truck under way, and the mean and p99
// of timed samples as counters.
#include "content/Content.h"
#include "engine/core/Engine.h"
#include "game/vehicle/GameInput.h"
#include "platform/prefs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <numeric>
#include <vector>

namespace kv::bench {

/// The play scene offline, the truck on the highway toward the town at full throttle, after
/// `seconds` of driving among the traffic. A new engine starts every per-run value from its default.
inline std::unique_ptr<Engine> DrivingPlayScene(double seconds) {
    Log::SetEcho(false);
    auto engine = std::make_unique<Engine>();
    RegisterContent();
    Prefs().SetString("GameType", "Offline");
    engine->LoadSceneNow("Play");
    engine->Tick();
    if (GameObject* truck = GameObject::FindWithTag("Player"))
        truck->transform()->SetPositionAndRotation({-600, 0.5f, 2.5f}, Quaternion::Euler(0, 90, 0));
    GameInput::accelAmount = 1.0f;
    engine->RunFor(seconds);
    return engine;
}

/// The calling thread's CPU time in microseconds: per-step samples that other work on a loaded
/// machine does not stretch (a step preempted half-way counts only its own time).
inline double ThreadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

/// `mean_us` and `p99_us` of samples in microseconds (sorted in place).
inline void ReportMeanAndP99(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["mean_us"] = std::accumulate(micros.begin(), micros.end(), 0.0) / static_cast<double>(micros.size());
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

}  // namespace kv::bench
