// The menu's costs: one frame of the menu scene with a rewarded ad on screen, and browsing a
// truck (destroy the display truck, build the next one).
#include "content/Content.h"
#include "engine/core/Engine.h"
#include "game/ads/RewardedAdManager.h"
#include "game/flow/CharacterMenu.h"
#include "game/flow/MenuManager.h"
#include "platform/ads.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace kv {
namespace {

std::unique_ptr<Engine> MenuEngine() {
    Log::SetEcho(false);
    auto engine = std::make_unique<Engine>();
    ConsentInformation::Record(true);
    RegisterContent();
    engine->LoadSceneNow("Menu");
    engine->RunFor(14.0);  // the start-up screen and its app-open ad
    return engine;
}

void BM_MenuFrameWithRewardedAd(benchmark::State& state) {
    auto engine = MenuEngine();
    for (auto _ : state) {
        state.PauseTiming();
        if (!MobileAds::showing()) {
            engine->RunFor(1.1);
            RewardedAdManager::Instance()->ShowAd([] {});
        }
        state.ResumeTiming();
        engine->Tick();
    }
}
BENCHMARK(BM_MenuFrameWithRewardedAd)->Unit(benchmark::kMicrosecond);

void BM_BrowseTruck(benchmark::State& state) {
    auto engine = MenuEngine();
    auto* menu = FindObjectOfType<MenuManager>();
    for (auto _ : state) {
        if (menu->VehicleID == 0) menu->NextCar();
        else menu->PrevCar();
        engine->Tick();  // the old truck is freed at the end of the frame
    }
}
BENCHMARK(BM_BrowseTruck)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv
