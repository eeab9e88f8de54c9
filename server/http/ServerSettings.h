#pragma once
// The server's config file: where it listens, where its content and database live, the
// operator's token, the accounts' signing secret and the remote-configuration values it hands out. Created with defaults on
// the first start, readable by its owner only (it holds the token and the secret).
#include "server/common/ServerLog.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace kv::server {

/// What the HTTP side lets one address (or device) do: the defaults protect a server on the
/// internet. Tests and load bots that open many connections from one machine raise them in their
/// config ("http_limits") or spread over several loopback addresses (127.0.0.x).
struct HttpLimits {
    int connectionsPerAddress = 32;      ///< open connections from one address; more are closed at once
    int maxConnections = 2048;           ///< open connections in all
    double headerSeconds = 10.0;         ///< a request's headers must have arrived within this
    double bodySeconds = 30.0;           ///< and its body within this after them
    double accountCallsPerMinute = 60.0;  ///< sign-ins and account calls from one address
    double accountBurst = 20.0;
    double eventsPerMinute = 600.0;      ///< analytics events one device, or one address, may store
    int threads = 4;                     ///< threads that serve connections

    static HttpLimits FromJson(const nlohmann::json& j, const ServerLogSink& log);
    nlohmann::json ToJson() const;
};

struct ServerSettings {
    std::string httpBind = "127.0.0.1";  ///< address the HTTP side listens on
    int httpPort = 8480;                 ///< 0: any free port
    std::string publicUrl;               ///< the base address games reach; empty: http://bind:port
    std::filesystem::path contentDir;    ///< static content, served under /content/
    std::filesystem::path database;      ///< SQLite file: accounts, analytics and messages
    /// "database" as a "postgresql://" URL instead: the state every server of one game shares.
    /// Its password, if it holds one, is never logged (better: none in it, and a ~/.pgpass).
    std::string databaseUrl;
    std::string redis;                   ///< "host:port": the per-address limits shared with other servers; empty: per process
    std::string redisPrefix = "kestrovan:";  ///< key prefix in that Redis
    std::string operatorToken;           ///< required by the operator's endpoints; never logged
    std::string accountSecret;           ///< signs the session tickets rooms trust; shared by one game's servers; never logged
    std::string accountTitleId;          ///< when set, logins must name this title
    double sessionHours = 1.0;           ///< hours a session ticket is valid (games renew each half hour)
    /// Where the state lives: the PostgreSQL URL when there is one, else the SQLite file.
    std::string storageLocation() const { return databaseUrl.empty() ? database.string() : databaseUrl; }
    /// Remote-configuration values; "{base}" in a value becomes the public base address.
    nlohmann::json remoteConfig = nlohmann::json::object();
    HttpLimits limits;                   ///< "http_limits"
    std::filesystem::path file;          ///< where these settings were read from

    /// The remote configuration a fresh server hands out: the default content set.
    static nlohmann::json DefaultRemoteConfig();
    /// Reads `path`, writing it with defaults (and a new operator token) when absent. Paths in
    /// the file are relative to its folder. False, with the reason logged, for a broken file.
    [[nodiscard]] static bool Load(const std::filesystem::path& path, ServerSettings& out, const ServerLogSink& log);
    /// Writes the settings back (the embedded server records the port it got).
    [[nodiscard]] bool Save(const ServerLogSink& log) const;
};

}  // namespace kv::server
