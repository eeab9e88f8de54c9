#pragma once
// The HTTP side of kestrovan-server, on Boost.Beast (asynchronous, so a slow client holds a
// socket and never a thread):
//   GET  /config                   the remote-configuration values
//   GET  /messages?after=N         push messages after number N (without N: only the latest number)
//   POST /admin/messages           the operator posts a message (Authorization: Bearer <token>)
//   POST /analytics                a batch of analytics events, one JSON object a line
//   GET  /content/...              static content: the horn sounds and the banner
//   GET  /                         the page the billboards link to
//   POST /account/...              device login, account info, display names, unlinking,
//                                  statistics (server/accounts/AccountEndpoints.h)
// Every body is bounded by what is read (chunked or not), every text field is bounded, and SQL
// sees values only through bound parameters. Headers and bodies must arrive within their times,
// one address holds a bounded number of connections, account calls and analytics events are
// rate-limited per address (and device) with 429 and Retry-After (ServerSettings' HttpLimits).
// Accounts, analytics and messages live in the server's store (a SQLite file, or PostgreSQL shared
// with the game's other servers); the limits are counted in Redis when the settings name one, so
// an address pays once across those servers. Analytics are stored on a thread of their own.
#include "server/accounts/CurrentSession.h"
#include "server/common/ServerLog.h"
#include "server/http/ServerSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv::server {

class HttpService {
public:
    static constexpr std::size_t kMaxBody = 1u << 20;        ///< bytes of one request body
    static constexpr std::size_t kMaxEventLine = 4096;       ///< bytes of one analytics line
    static constexpr std::size_t kMaxMessageField = 2048;    ///< bytes of one message value

    explicit HttpService(ServerLogSink log);
    ~HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    /// Makes the default content, opens the database and starts listening on its own thread.
    /// A port of 0 takes any free one (port() tells which). False, with the reason logged.
    [[nodiscard]] bool Start(const ServerSettings& settings);
    void Stop();
    int port() const { return port_; }
    /// The base address games use: the settings' public address, or http://bind:port.
    std::string baseUrl() const;
    /// The settings it runs with (the room servers beside it take the account secret from here).
    const ServerSettings& settings() const;

    /// What the endpoints would answer, for the console and the tests.
    int64_t storedEvents() const;
    std::vector<std::string> storedEventNames() const;
    /// A ticket checked against the accounts (signature, expiry, current generation): what a
    /// room server beside this service calls on a hello.
    std::optional<CurrentSession> VerifySession(const std::string& token, int64_t nowUnix, std::string& why) const;
    /// Reads `bytes` as the requests one connection sent from `remote` (same limits, same routes,
    /// no socket) and returns the answers as they would go out: for the fuzzer.
    std::string HandleBytes(std::string_view bytes, const std::string& remote = "127.0.0.1");
    /// Posts a message as the operator's endpoint does; returns its number.
    int64_t PostMessage(const nlohmann::json& data);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace kv::server
