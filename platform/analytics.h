#pragma once
// Analytics events by name, with at most one parameter. Each event is one JSON line appended to
// "analytics.jsonl" in the data folder (kept in memory without one); the remote service sends the
// kept lines to the server in batches and removes them once the server has them, so events
// logged while it cannot be reached go out later.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Analytics {
public:
    static void LogEvent(std::string_view name);
    static void LogEvent(std::string_view name, std::string_view parameter, double value);
    static void LogEvent(std::string_view name, std::string_view parameter, std::string_view value);
    /// Off: events are neither kept nor sent.
    static void SetAnalyticsCollectionEnabled(bool enabled);
    /// The events of this run, oldest first.
    static const std::vector<std::string>& events();
};

}  // namespace kv
