#pragma once
// kestrovan-server's config file (JSON). Every key is optional; an unknown key or a value of the
// wrong type is reported (file, key, what was expected) and the server does not start on it.
//
//   { "rooms": { "bind": "0.0.0.0", "port": 5056, "maxPeers": 2048, "maxPlayersPerRoom": 16,
//                "socketBufferBytes": 4194304, "appId": "", "allowGuests": false,
//                "limits": { "helloTimeoutMs": 1000, "maxPendingHellos": 32, "maxPendingPerAddress": 4,
//                            "maxPeersPerAddress": 64, "passwordFreeTries": 3, "passwordDelaySeconds": 4, "passwordDelayMaxSeconds": 60,
//                            "maxBufferedBytesPerRoom": 4194304, "maxBufferedBytesPerPlayer": 1048576,
//                            "maxBufferedBytesTotal": 67108864, "maxObjectsPerPlayer": 4, "maxObjectsPerRoom": 64 } },
//     "lobby": { "redis": "127.0.0.1:6379", "prefix": "kestrovan:", "publicAddress": "192.0.2.10:5056",
//                "heartbeatSeconds": 1, "staleSeconds": 5, "keySeconds": 15 },
//     "log": { "file": "/var/log/kestrovan/server.log", "level": "info" } }
#include "server/rooms/RoomServer.h"

#include <string>
#include <vector>

namespace kv::server {

struct ServerConfig {
    RoomServerOptions rooms;
    std::string logFile;            ///< empty: standard error only
    std::string logLevel = "info";  ///< "info", "warning" or "error"
};

/// Reads `path` into `config` (keeping the defaults of absent keys). The problems found, each
/// with the file and the key, go to `problems`; false when there is any.
bool LoadServerConfig(const std::string& path, ServerConfig& config, std::vector<std::string>& problems);

}  // namespace kv::server
