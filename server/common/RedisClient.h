#pragma once
// One connection to Redis for what several servers count together (rate limits, wrong
// passwords): Lua scripts run atomically there, so two servers counting at once never lose a
// count. Safe to call from several threads (one call at a time goes out). Calls block for at
// most the timeout. Redis down or unreachable: one log line, every call answers nullopt (the
// caller then counts in its own process), and a call after `retrySeconds` tries again.
#include "server/common/ServerLog.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct redisContext;

namespace kv::server {

class RedisClient {
public:
    /// `address` is "host:port"; `what` names the user in the log ("Shared limits").
    RedisClient(std::string address, std::string what, ServerLogSink log, int timeoutMs = 200, double retrySeconds = 5.0);
    ~RedisClient();
    RedisClient(const RedisClient&) = delete;
    RedisClient& operator=(const RedisClient&) = delete;

    /// Runs `lua` with `keys` and `args` (binary-safe; never part of the script's text). Its
    /// answer as integers (an integer, or an array of integers), or nullopt when Redis could not
    /// be reached or refused the script.
    std::optional<std::vector<long long>> Script(const char* lua, const std::vector<std::string>& keys,
                                                 const std::vector<std::string>& args);
    const std::string& address() const { return address_; }

private:
    bool Ready();
    void Lost(const std::string& why);

    std::string address_, what_;
    ServerLogSink log_;
    int timeoutMs_;
    double retrySeconds_;
    std::string host_;
    int port_ = 0;
    std::mutex lock_;
    redisContext* context_ = nullptr;
    double nextAttempt_ = 0;
    bool warned_ = false;
};

}  // namespace kv::server
