#pragma once
// The room server the game runs in-process when its config names no server. The app provides it
// (the client side does not depend on the server's code); with none installed, an empty server
// address is reported and the connection fails.
#include "platform/log.h"
#include "platform/multiplayer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kv {

class EmbeddedServer {
public:
    virtual ~EmbeddedServer() = default;
    virtual uint16_t port() const = 0;
};

/// Log lines of the embedded server; called from the server's own thread.
using EmbeddedServerLog = std::function<void(LogLevel level, const std::string& text)>;
using EmbeddedServerFactory = std::function<std::unique_ptr<EmbeddedServer>(
    const NetworkSettings& settings, EmbeddedServerLog log, std::string& error)>;

/// Process-wide: the same server code for every engine of the process.
void SetEmbeddedServerFactory(EmbeddedServerFactory factory);
const EmbeddedServerFactory& GetEmbeddedServerFactory();

}  // namespace kv
