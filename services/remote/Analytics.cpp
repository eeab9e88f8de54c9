#include "platform/analytics.h"

#include "engine/core/Engine.h"
#include "platform/files.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>

namespace kv {

namespace {

struct AnalyticsState final : EngineService {
    std::vector<std::string> events;
    bool warned = false;
};

}  // namespace

void Analytics::LogEvent(std::string_view name) {
    auto& state = Engine::Current().Service<AnalyticsState>();
    state.events.emplace_back(name);
    const std::string& data = Application::persistentDataPath();
    if (data.empty()) return;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    nlohmann::json line = {{"event", name}, {"time_ms", ms}};
    const std::filesystem::path file = std::filesystem::path(data) / "analytics.jsonl";
    FileResult written = AppendToRegularFile(file, line.dump() + "\n");
    if (!written.ok() && !state.warned) {
        state.warned = true;
        Log::Warning("[Analytics] Cannot append to {}: {}; events stay in memory", file.string(), written.error);
    }
}

const std::vector<std::string>& Analytics::events() { return Engine::Current().Service<AnalyticsState>().events; }

}  // namespace kv
