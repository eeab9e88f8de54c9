#pragma once
// The room server's log: the server's one sink (server/common/ServerLog.h, as the HTTP side's)
// with fmt formatting, standard error when none is given, so that the daemon's file, the game's
// log and the tests all read the same lines. A flood of faulty messages gets at most kFaultLinesPerSecond lines a
// second; the rest are counted in one line.
#include "server/common/ServerLog.h"

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace kv::server {

class RoomLog {
public:
    static constexpr int kFaultLinesPerSecond = 20;

    void SetSink(ServerLogSink sink) { sink_ = std::move(sink); }
    void Write(ServerLogLevel level, const std::string& text) const;

    template <class... A>
    void Info(fmt::format_string<A...> f, A&&... a) const { Write(ServerLogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    void Warning(fmt::format_string<A...> f, A&&... a) const {
        Write(ServerLogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    void Error(fmt::format_string<A...> f, A&&... a) const { Write(ServerLogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }

    /// The line of a dropped message, unless this second has had its share (then it is counted).
    void Fault(double now, uint32_t peer, const std::string& nick, const std::string& why);
    /// Logs how many faults went without a line, once their second is over (at once with `force`).
    void FlushFaults(double now, bool force = false);

private:
    ServerLogSink sink_;
    double windowStart_ = -1e9;
    int lines_ = 0;
    int unlogged_ = 0;
};

}  // namespace kv::server
