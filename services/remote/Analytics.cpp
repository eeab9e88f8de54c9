/*
 * Records analytics events in memory and, where there is a data folder, as lines of JSON in a
 * file. The LogEvent overloads only shape the parameters and leave the rest to Append.
 * RemoteState::PollAnalytics later posts the file's lines in batches and removes them.
 */
#include "platform/analytics.h"

#include "engine/core/Engine.h"
#include "platform/files.h"
#include "services/remote/RemoteState.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>

namespace kv {

namespace {

void Append(std::string_view name, nlohmann::json params) {
    auto& state = RemoteState::Get();
    if (!state.analyticsEnabled) return;
    // Kept in memory first, so events() lists the event even when the file cannot be written.
    state.events.emplace_back(name);
    const std::string& data = Application::persistentDataPath();
    if (data.empty()) return;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    nlohmann::json line = {{"event", name}, {"time_ms", ms}};
    if (!params.empty()) line["params"] = std::move(params);
    const std::filesystem::path file = std::filesystem::path(data) / kAnalyticsFile;
    // dump() without indentation escapes line breaks inside strings, so an event takes exactly one
    // line; PollAnalytics counts lines to know what was sent.
    FileResult written = AppendToRegularFile(file, line.dump() + "\n");
    if (!written.ok() && !state.appendWarned) {
        state.appendWarned = true;
        Log::Warning("[Analytics] Cannot append to {}: {}; events stay in memory", file.string(), written.error);
    }
}

}  // namespace

void Analytics::LogEvent(std::string_view name) { Append(name, nlohmann::json::object()); }
void Analytics::LogEvent(std::string_view name, std::string_view parameter, double value) {
    Append(name, {{std::string(parameter), value}});
}
void Analytics::LogEvent(std::string_view name, std::string_view parameter, std::string_view value) {
    Append(name, {{std::string(parameter), std::string(value)}});
}
void Analytics::SetAnalyticsCollectionEnabled(bool enabled) { RemoteState::Get().analyticsEnabled = enabled; }

const std::vector<std::string>& Analytics::events() { return RemoteState::Get().events; }

}  // namespace kv
