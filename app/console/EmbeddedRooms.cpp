#include "app/console/EmbeddedRooms.h"

#include "server/http/HttpService.h"
#include "server/rooms/RoomServer.h"
#include "services/net/EmbeddedServer.h"

#include <algorithm>

namespace kv {

namespace {

class ThreadedRoomServer final : public EmbeddedServer {
public:
    explicit ThreadedRoomServer(server::RoomServerOptions options) : server_(std::move(options)) {}
    bool Start(std::string& error) { return server_.Start(error); }
    uint16_t port() const override { return server_.port(); }

private:
    server::RoomServerThread server_;
};

LogLevel GameLevel(server::ServerLogLevel level) {
    switch (level) {
        case server::ServerLogLevel::Info: return LogLevel::Info;
        case server::ServerLogLevel::Warning: return LogLevel::Warning;
        case server::ServerLogLevel::Error: return LogLevel::Error;
    }
    return LogLevel::Info;
}

}  // namespace

void InstallEmbeddedRoomServer(std::string accountSecret, const server::HttpService* accounts) {
    SetEmbeddedServerFactory([accountSecret, accounts](const NetworkSettings& settings, EmbeddedServerLog log, std::string& error)
                                 -> std::unique_ptr<EmbeddedServer> {
        server::RoomServerOptions options;
        options.bindAddress = settings.embeddedBindAddress;
        options.port = settings.port;
        options.appId = settings.appId;
        // A game's few players need no large socket buffers (nor a warning about the kernel's cap).
        options.socketBufferBytes = 0;
        // As patient with a silent player as the player's side is with it (the default keeps
        // the server's own, shorter limits, which the master's hand-over counts on).
        auto patience = static_cast<uint32_t>(std::max(0.5f, settings.disconnectTimeout) * 1000.0f);
        if (patience > options.timeoutMaximumMs + 500) options.timeoutMinimumMs = options.timeoutMaximumMs = patience - 500;
        // Names are checked against this game's own accounts. Another game on this machine, or a
        // friend's when opened to the local network, keeps accounts of its own: those join as
        // guests under the names they bring (on loopback only this machine's games can reach it).
        options.accountSecret = accountSecret;
        if (accounts)
            options.currentTicket = [accounts](const std::string& token, int64_t now, std::string& why) {
                return accounts->VerifySession(token, now, why).has_value();
            };
        options.allowGuests = true;
        options.log = [log](server::ServerLogLevel level, const std::string& text) { log(GameLevel(level), text); };
        auto srv = std::make_unique<ThreadedRoomServer>(std::move(options));
        if (!srv->Start(error)) return nullptr;
        return srv;
    });
}

}  // namespace kv
