#pragma once
// The game's own server when its config names none: the same HTTP service on a free loopback
// port, its settings, content and database in "server/" of the game's data folder. The address
// it got is written to "server/endpoint.json" there, so that `kestrovan-server message --config
// <data>/server/server.json ...` reaches a running game's embedded server too.
#include "server/http/HttpService.h"

#include <filesystem>
#include <memory>

namespace kv::server {

/// Null, with the reason logged, when it cannot start.
std::unique_ptr<HttpService> StartEmbeddedServer(const std::filesystem::path& dataDir, ServerLogSink log);

/// The address recorded beside a settings file by a running server, or empty.
std::string RecordedEndpoint(const std::filesystem::path& settingsFile);

}  // namespace kv::server
