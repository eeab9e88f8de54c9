/*
 * Keeps the chosen map in an engine service, so the choice belongs to the current engine and
 * LoadPlayMap can find it from any scene.
 */
#include "content/world/PlayMap.h"

#include "content/world/MapBuilder.h"
#include "engine/core/Engine.h"
#include "platform/log.h"

namespace kv {

namespace {

struct PlayMapChoice final : EngineService {
    std::optional<MapDescription> map;
};

}  // namespace

bool UsePlayMapFile(const std::string& path) {
    MapCheck check = CheckMapFile(path);
    for (const auto& line : FormatProblems(path, check)) Log::Error("[Map] {}", line);
    if (!check.ok()) return false;
    Engine::Current().Service<PlayMapChoice>().map = std::move(check.map);
    return true;
}

void UsePlayMap(MapDescription map) { Engine::Current().Service<PlayMapChoice>().map = std::move(map); }

std::optional<MapDescription> LoadPlayMap() {
    // Returns a copy and leaves the choice in place, so the play scene can be built again from it.
    if (const auto& chosen = Engine::Current().Service<PlayMapChoice>().map) return chosen;
    return LoadFirstMap();
}

}  // namespace kv
