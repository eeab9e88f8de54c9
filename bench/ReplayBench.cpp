// What recording a session costs: a play-scene frame among traffic with and without the recorder
// (its steps, its events and one world hash a second), the hash on its own, and the size of a
// minute's recording.
#include "bench/BenchScenes.h"
#include "engine/core/Engine.h"
#include "engine/input/Keyboard.h"
#include "engine/replay/SessionTape.h"
#include "engine/replay/StateHash.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace kv {
namespace {

// Frames in whole seconds (the hash's period), the mean per frame.
void RunSeconds(benchmark::State& state, Engine& engine) {
    double micros = 0;
    long frames = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        engine.TickFrames(60);
        micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        frames += 60;
    }
    state.counters["frame_us"] = micros / static_cast<double>(std::max(1L, frames));
}

void BM_DrivingFrame(benchmark::State& state) {
    auto engine = bench::DrivingPlayScene(20.0);
    RunSeconds(state, *engine);
}
BENCHMARK(BM_DrivingFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_DrivingFrameRecorded(benchmark::State& state) {
    auto engine = bench::DrivingPlayScene(20.0);
    auto& tape = SessionTape::Of(*engine);
    tape.Record(*engine, Recording{});
    RunSeconds(state, *engine);
    tape.Finish(*engine);
}
BENCHMARK(BM_DrivingFrameRecorded)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The recorder's share of a frame: seconds of driving taken in turns, one not recorded and one
// recorded (its steps and the second's hash), in the same engine so that both see the same
// traffic; the recording is closed outside the timed part.
void BM_RecorderShareOfAFrame(benchmark::State& state) {
    auto engine = bench::DrivingPlayScene(20.0);
    auto& tape = SessionTape::Of(*engine);
    using clock = std::chrono::steady_clock;
    double plain = 0, recorded = 0;
    long seconds = 0;
    // Which comes first alternates, so that a drift in the drive (the truck gathering speed, the
    // traffic thinning) weighs on both alike.
    auto timed = [&](bool record) {
        if (record) tape.Record(*engine, Recording{});
        auto start = clock::now();
        engine->TickFrames(60);
        (record ? recorded : plain) += std::chrono::duration<double, std::micro>(clock::now() - start).count();
        if (!record) return;
        state.PauseTiming();
        tape.Finish(*engine);
        state.ResumeTiming();
    };
    for (auto _ : state) {
        bool recordFirst = seconds % 2 != 0;
        timed(recordFirst);
        timed(!recordFirst);
        ++seconds;
    }
    double frames = 60.0 * static_cast<double>(std::max(1L, seconds));
    state.counters["plain_us"] = plain / frames;
    state.counters["recorded_us"] = recorded / frames;
    state.counters["share_pct"] = 100.0 * (recorded - plain) / plain;
}
BENCHMARK(BM_RecorderShareOfAFrame)->Unit(benchmark::kMillisecond)->MinTime(10.0);

void BM_StateHash(benchmark::State& state) {
    auto engine = bench::DrivingPlayScene(20.0);
    auto depth = state.range(0) ? HashDepth::Quick : HashDepth::Full;
    for (auto _ : state) benchmark::DoNotOptimize(HashState(*engine, {}, depth).hash);
    state.SetLabel(state.range(0) ? "quick (every second)" : "full (the end, state-hash)");
}
BENCHMARK(BM_StateHash)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A minute of driving with a key pressed or let go twice a second, written as the file is.
void BM_MinuteRecordingSize(benchmark::State& state) {
    auto engine = bench::DrivingPlayScene(20.0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto& tape = SessionTape::Of(*engine);
        tape.Record(*engine, Recording{});
        for (int half = 0; half < 120; ++half) {
            if (half % 2) Keyboard::Of(*engine).QueueUp(KeyCode::D);
            else Keyboard::Of(*engine).QueueDown(KeyCode::D);
            engine->TickFrames(30);
        }
        bytes = tape.Finish(*engine).Write().size();
    }
    state.counters["bytes_per_minute"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MinuteRecordingSize)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kv
