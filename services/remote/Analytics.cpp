#include "platform/analytics.h"

#include "engine/core/Engine.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>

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
    std::ofstream out(std::filesystem::path(data) / "analytics.jsonl", std::ios::app);
    out << line.dump() << "\n";
    if (!out && !state.warned) {
        state.warned = true;
        Log::Warning("[Analytics] Cannot append to {}/analytics.jsonl; events stay in memory", data);
    }
}

const std::vector<std::string>& Analytics::events() { return Engine::Current().Service<AnalyticsState>().events; }

}  // namespace kv
