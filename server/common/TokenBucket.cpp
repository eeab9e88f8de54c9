#include "server/common/TokenBucket.h"

#include "server/common/RedisClient.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv::server {

TokenBuckets::Bucket& TokenBuckets::Refill(const std::string& key, double nowSeconds) {
    Prune(nowSeconds);
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, nowSeconds});
    Bucket& b = it->second;
    if (!fresh && nowSeconds > b.at) b.tokens = std::min(burst_, b.tokens + (nowSeconds - b.at) * perSecond_);
    b.at = std::max(b.at, nowSeconds);
    return b;
}

// A full bucket says nothing a new one would not: dropping them keeps a flood of addresses from
// growing the table without end.
void TokenBuckets::Prune(double nowSeconds) {
    if (nowSeconds - prunedAt_ < 60.0) return;
    prunedAt_ = nowSeconds;
    std::erase_if(buckets_, [&](const auto& entry) {
        return entry.second.tokens + (nowSeconds - entry.second.at) * perSecond_ >= burst_;
    });
}

std::size_t TokenBuckets::Take(const std::string& key, std::size_t wanted, double nowSeconds) {
    Bucket& b = Refill(key, nowSeconds);
    auto got = static_cast<std::size_t>(std::min(std::floor(b.tokens), static_cast<double>(wanted)));
    b.tokens -= static_cast<double>(got);
    return got;
}

int TokenBuckets::RetryAfter(const std::string& key, double nowSeconds) const {
    auto it = buckets_.find(key);
    if (it == buckets_.end() || perSecond_ <= 0) return 60;
    double tokens = it->second.tokens + std::max(0.0, nowSeconds - it->second.at) * perSecond_;
    return std::max(1, static_cast<int>(std::ceil((1.0 - tokens) / perSecond_)));
}

namespace {

// The bucket as TokenBuckets keeps it, in one hash: t tokens, a the time of the last refill.
// ARGV: tokens a second, burst, wanted, now, seconds to keep a bucket. Returns {got, retry after}.
// Floats travel as text; Lua's 14 digits keep a stamp to a tenth of a millisecond.
constexpr const char* kTakeTokens = R"(
local rate, burst, wanted, now = tonumber(ARGV[1]), tonumber(ARGV[2]), tonumber(ARGV[3]), tonumber(ARGV[4])
local b = redis.call('HMGET', KEYS[1], 't', 'a')
local tokens, at = tonumber(b[1]), tonumber(b[2])
if tokens == nil or at == nil then tokens, at = burst, now end
if now > at then tokens = math.min(burst, tokens + (now - at) * rate); at = now end
local got = math.min(math.floor(tokens), wanted)
tokens = tokens - got
redis.call('HSET', KEYS[1], 't', string.format('%.6f', tokens), 'a', string.format('%.4f', at))
redis.call('EXPIRE', KEYS[1], ARGV[5])
local retry = 0
if got < wanted then retry = math.max(1, math.ceil((1 - tokens) / rate)) end
return {got, retry})";

std::string BucketNumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

}  // namespace

SharedTokenBuckets::SharedTokenBuckets(double perMinute, double burst, std::shared_ptr<RedisClient> redis, std::string prefix)
    : perMinute_(perMinute), burst_(burst), redis_(std::move(redis)), prefix_(std::move(prefix)), local_(perMinute, burst) {}

SharedTokenBuckets::Taken SharedTokenBuckets::Take(const std::string& key, std::size_t wanted, double nowSeconds) {
    if (redis_) {
        double perSecond = perMinute_ / 60.0;
        // A bucket left alone this long is full again, which is what a missing one means.
        auto keep = static_cast<long long>(std::ceil(burst_ / perSecond)) + 1;
        auto answer = redis_->Script(kTakeTokens, {prefix_ + "bucket:" + key},
                                     {BucketNumber(perSecond), BucketNumber(burst_), std::to_string(wanted),
                                      BucketNumber(nowSeconds), std::to_string(keep)});
        if (answer && answer->size() == 2)
            return {static_cast<std::size_t>(std::max(0LL, (*answer)[0])), static_cast<int>((*answer)[1])};
    }
    std::lock_guard guard(lock_);
    Taken t;
    t.got = local_.Take(key, wanted, nowSeconds);
    if (t.got < wanted) t.retryAfter = local_.RetryAfter(key, nowSeconds);
    return t;
}

}  // namespace kv::server
