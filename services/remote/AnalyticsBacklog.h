#pragma once
// The events waiting in analytics.jsonl for the server. The file may have grown for months
// offline, or be damaged: it is read a batch at a time and never whole, and the oldest events
// go once it holds more than the backlog keeps.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kv {

struct AnalyticsBatch {
    std::string body;         ///< whole lines, each ending in "\n"
    int lines = 0;            ///< events in body
    std::uintmax_t bytes = 0;  ///< bytes of the file the batch covers, skipped lines included
    int skipped = 0;          ///< lines too long to send, dropped with the batch
};

struct AnalyticsTrim {
    bool trimmed = false;      ///< the file was cut
    long long events = 0;      ///< events dropped (or that would have been, when the cut failed)
    std::uintmax_t bytes = 0;  ///< bytes dropped
    std::string error;         ///< why a needed cut failed
};

class AnalyticsBacklog {
public:
    static constexpr std::uintmax_t kMaxBytes = 4u << 20;     ///< about 20,000 events
    static constexpr std::size_t kMaxLineBytes = 16u << 10;  ///< an event's line; longer ones are damage

    /// Up to `maxLines` lines from the start of `file`, at most `maxBodyBytes` of them.
    static AnalyticsBatch ReadBatch(const std::filesystem::path& file, int maxLines, std::size_t maxBodyBytes);
    /// Removes the first `bytes` of `file` (a sent batch); lines appended since stay.
    [[nodiscard]] static bool DropFront(const std::filesystem::path& file, std::uintmax_t bytes, std::string& error);
    /// Drops the oldest lines until `file` holds at most `maxBytes`; an untouched file comes back
    /// with nothing trimmed and no error.
    static AnalyticsTrim Trim(const std::filesystem::path& file, std::uintmax_t maxBytes);
};

}  // namespace kv
