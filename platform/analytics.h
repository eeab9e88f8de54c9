#pragma once
// Analytics events by name. For now each event is one JSON line appended to "analytics.jsonl"
// in the data folder (kept in memory without one); the remote-content service sends them later.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Analytics {
public:
    static void LogEvent(std::string_view name);
    /// The events of this run, oldest first.
    static const std::vector<std::string>& events();
};

}  // namespace kv
