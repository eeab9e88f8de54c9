/*
 * Sends each line to the sink or, without one, to standard error; Fault spends a budget of lines
 * per window, and FlushFaults sums up the rest and opens the next window.
 */
#include "server/rooms/RoomLog.h"

#include <cstdio>

namespace kv::server {

void RoomLog::Write(ServerLogLevel level, const std::string& text) const {
    if (sink_) return sink_(level, text);
    const char* tag = level == ServerLogLevel::Info ? "info" : level == ServerLogLevel::Warning ? "warning" : "error";
    std::fprintf(stderr, "[%s] %s\n", tag, text.c_str());
}

void RoomLog::Fault(double now, uint32_t peer, const std::string& nick, const std::string& why) {
    FlushFaults(now);
    // Of 25 faults in one window, 20 get a line and unlogged_ ends at 5.
    if (lines_ >= kFaultLinesPerSecond) {
        ++unlogged_;
        return;
    }
    ++lines_;
    Warning("[Server] Dropped a message from peer {} ({}): {}", peer, nick, why);
}

void RoomLog::FlushFaults(double now, bool force) {
    if (!force && now - windowStart_ < 1.0) return;
    if (unlogged_ > 0) Warning("[Server] Dropped {} more messages in the last second without a line each", unlogged_);
    windowStart_ = now;
    lines_ = 0;
    unlogged_ = 0;
}

}  // namespace kv::server
