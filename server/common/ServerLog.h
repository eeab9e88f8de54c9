#pragma once
// Where the server's log lines go: the daemon writes them to its log file and standard error,
// the game's embedded server hands them to the game's log.
#include <functional>
#include <string>

namespace kv::server {

enum class ServerLogLevel { Info, Warning, Error };
using ServerLogSink = std::function<void(ServerLogLevel, const std::string&)>;

}  // namespace kv::server
