// What the world texts cost a camera each frame: finding them in the play scene, laying their
// names out and carrying the glyphs into the world. A full room's worth: 16 trucks, each with two
// plates, a tag and a walking driver's tag.
#include "content/Content.h"
#include "content/characters/NameTag.h"
#include "engine/core/Engine.h"
#include "engine/render/WorldTextGeometry.h"
#include "game/flow/CharacterMenu.h"
#include "game/flow/MenuManager.h"
#include "platform/prefs.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace kv {
namespace {

// The scene, the names and the camera are set up before the timed loop and nothing ticks inside
// it, so each iteration rebuilds the same geometry from the same view.
void BM_WorldTextGeometry(benchmark::State& state) {
    Log::SetEcho(false);
    auto engine = std::make_unique<Engine>();
    // Both flags are static and outlive an engine. This function runs once for 1 player and again
    // for 16 in one process, so they are cleared before the new scene loads.
    MenuManager::isInitialized = false;
    CharacterMenu::isInitialized = false;
    RegisterContent();
    Prefs().SetString("Username", "Budi Santoso");
    Prefs().SetString("GameType", "Offline");
    engine->LoadSceneNow("Play");
    engine->Tick();
    Camera* camera = Camera::main();
    // The name positions below are computed from this camera, so the run has to end here without
    // one.
    if (!camera) {
        state.SkipWithError("no main camera");
        return;
    }
    const int players = static_cast<int>(state.range(0));
    Vector3 ahead = camera->transform()->position() + camera->transform()->forward() * 30.0f;
    for (int i = 0; i < players; ++i) {
        auto* holder = GameObject::Create("Names" + std::to_string(i));
        // A grid four wide, starting 30 units in front of the camera: columns 6 apart centred on
        // it, rows 12 apart along world z. Player 5 gets x = 1 * 6 - 9 = -3 and z = 1 * 12 = 12.
        holder->transform()->SetPosition(ahead + Vector3(static_cast<float>(i % 4) * 6.0f - 9.0f, 0, static_cast<float>(i / 4) * 12.0f));
        const std::string name = "Pemain Nomor " + std::to_string(i);
        AddNameTag("Tag", holder->transform(), {0, 4.2f, 0}, 0.6f, 5.0f)->SetText(name);
        AddNameTag("Walker", holder->transform(), {-2, 2.6f, 0}, 0.3f, 3.0f)->SetText(name);
        auto* front = GameObject::Create("PlateFront", holder->transform());
        front->transform()->SetLocalPosition({0, 0.8f, 4});
        AddPlateText(front->transform(), {0.52f, 0.12f}, 0.02f, true)->SetText(name);
        auto* rear = GameObject::Create("PlateRear", holder->transform());
        rear->transform()->SetLocalPosition({0, 0.7f, -4});
        AddPlateText(rear->transform(), {0.52f, 0.12f}, 0.02f, false)->SetText(name);
    }
    WorldTextGeometry geometry;
    for (auto _ : state) {
        geometry.Build(*camera);
        benchmark::DoNotOptimize(geometry.vertices().data());
    }
    // Both counters describe the last build, not a sum over the iterations. A glyph is a quad of
    // two triangles, hence six vertices each.
    state.counters["texts"] = static_cast<double>(geometry.drawn().size());
    state.counters["glyphs"] = static_cast<double>(geometry.vertices().size() / 6);
}
BENCHMARK(BM_WorldTextGeometry)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv
