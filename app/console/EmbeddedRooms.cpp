#include "app/console/EmbeddedRooms.h"

#include "server/rooms/RoomServer.h"
#include "services/net/EmbeddedServer.h"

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

LogLevel ToLevel(server::LogLevel level) {
    switch (level) {
        case server::LogLevel::Info: return LogLevel::Info;
        case server::LogLevel::Warning: return LogLevel::Warning;
        case server::LogLevel::Error: return LogLevel::Error;
    }
    return LogLevel::Info;
}

}  // namespace

void InstallEmbeddedRoomServer(std::string accountSecret) {
    SetEmbeddedServerFactory([accountSecret](const NetworkSettings& settings, EmbeddedServerLog log, std::string& error)
                                 -> std::unique_ptr<EmbeddedServer> {
        server::RoomServerOptions options;
        options.bindAddress = settings.embeddedBindAddress;
        options.port = settings.port;
        options.appId = settings.appId;
        // Names are checked against this game's own accounts. Opened to the local network, friends
        // whose games keep their own accounts join as guests under the names they bring.
        options.accountSecret = accountSecret;
        options.allowGuests = settings.embeddedBindAddress != "127.0.0.1" && settings.embeddedBindAddress != "::1";
        options.log = [log](server::LogLevel level, const std::string& text) { log(ToLevel(level), text); };
        auto srv = std::make_unique<ThreadedRoomServer>(std::move(options));
        if (!srv->Start(error)) return nullptr;
        return srv;
    });
}

}  // namespace kv
