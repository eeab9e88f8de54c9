/*
 * Runs Lua scripts over one connection that is opened on first need. Script takes the lock, has
 * Ready reuse or open the connection, sends the command and turns the reply into integers. When no
 * reply comes, Lost drops the connection and a later call connects afresh. Ready and Lost change
 * the shared state without locking, so they must run with the lock held.
 */
#include "server/common/RedisClient.h"

#include "protocol/Address.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <memory>

namespace kv::server {

namespace {

// Steady, so setting the system clock neither stretches nor skips the wait between attempts.
double RedisClock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct RedisReplyFree {
    void operator()(redisReply* r) const {
        if (r) freeReplyObject(r);
    }
};

}  // namespace

RedisClient::RedisClient(std::string address, std::string what, ServerLogSink log, int timeoutMs, double retrySeconds)
    : address_(std::move(address)), what_(std::move(what)), log_(std::move(log)), timeoutMs_(timeoutMs), retrySeconds_(retrySeconds) {
    if (!wire::SplitHostPort(address_, host_, port_)) {
        if (log_) log_(ServerLogLevel::Warning, "[Server] " + what_ + ": \"" + address_ + "\" is no Redis address (host:port); counting in this process only");
        // A time that never comes: Ready answers false for good, and the unusable address is never
        // tried.
        nextAttempt_ = 1e300;
    }
}

RedisClient::~RedisClient() {
    if (context_) redisFree(context_);
}

bool RedisClient::Ready() {
    if (context_) return true;
    double now = RedisClock();
    if (now < nextAttempt_) return false;
    // Set before connecting, so the wait runs from the start of an attempt: with 5 s, one begun at
    // 100 bars another until 105.
    nextAttempt_ = now + retrySeconds_;
    // 1500 ms splits into 1 s and 500000 microseconds.
    timeval tv{timeoutMs_ / 1000, (timeoutMs_ % 1000) * 1000};
    redisContext* c = redisConnectWithTimeout(host_.c_str(), port_, tv);
    if (!c || c->err) {
        if (!warned_ && log_)
            log_(ServerLogLevel::Warning, "[Server] " + what_ + ": cannot reach Redis at " + address_ + " (" +
                                              (c ? std::string(c->errstr) : std::string("out of memory")) +
                                              "); counting in this process only, trying again every " +
                                              std::to_string(static_cast<int>(retrySeconds_)) + " s");
        warned_ = true;
        // A failed connect usually still returns a context holding the error text, and it has to
        // be freed.
        if (c) redisFree(c);
        return false;
    }
    // The timeout above covers connecting; this one bounds the reads and writes that follow.
    redisSetTimeout(c, tv);
    context_ = c;
    if (log_) log_(ServerLogLevel::Info, "[Server] " + what_ + ": counted in Redis at " + address_);
    warned_ = false;
    return true;
}

void RedisClient::Lost(const std::string& why) {
    if (log_)
        log_(ServerLogLevel::Warning, "[Server] " + what_ + ": Redis at " + address_ + " failed (" + why +
                                          "); counting in this process only until it answers again");
    warned_ = true;
    // nextAttempt_ is left alone, so a connection that outlived the retry interval is reopened by
    // the very next call.
    redisFree(context_);
    context_ = nullptr;
}

std::optional<std::vector<long long>> RedisClient::Script(const char* lua, const std::vector<std::string>& keys,
                                                          const std::vector<std::string>& args) {
    std::lock_guard guard(lock_);
    if (!Ready()) return std::nullopt;
    // The key count tells Redis where KEYS ends and ARGV begins.
    std::vector<std::string> words{"EVAL", lua, std::to_string(keys.size())};
    words.insert(words.end(), keys.begin(), keys.end());
    words.insert(words.end(), args.begin(), args.end());
    // These point into words, which must not change until the command is sent.
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const auto& w : words) {
        argv.push_back(w.data());
        lengths.push_back(w.size());
    }
    std::unique_ptr<redisReply, RedisReplyFree> reply(static_cast<redisReply*>(
        redisCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data())));
    // No reply at all means the connection failed, and hiredis cannot reuse such a context.
    if (!reply) {
        Lost(context_->errstr);
        return std::nullopt;
    }
    if (reply->type == REDIS_REPLY_INTEGER) return std::vector<long long>{reply->integer};
    if (reply->type == REDIS_REPLY_ARRAY) {
        std::vector<long long> out;
        // Other element types become 0, so the remaining answers keep their positions.
        for (size_t i = 0; i < reply->elements; ++i)
            out.push_back(reply->element[i]->type == REDIS_REPLY_INTEGER ? reply->element[i]->integer : 0);
        return out;
    }
    // A refused script leaves the connection open, since Redis did answer.
    if (reply->type == REDIS_REPLY_ERROR && log_)
        log_(ServerLogLevel::Warning, "[Server] " + what_ + ": Redis refused a script: " + std::string(reply->str, reply->len));
    return std::nullopt;
}

}  // namespace kv::server
