#pragma once
// Rate limits keyed by a text (an address, a device): each key has a bucket of `burst` tokens
// that refills at `perMinute` a minute; a call takes tokens or, when there are too few, learns
// how many seconds until there are. Time comes in from the caller, so tests need no waiting.
// Not thread-safe: the caller holds its lock.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kv::server {

class TokenBuckets {
public:
    TokenBuckets(double perMinute, double burst) : perSecond_(perMinute / 60.0), burst_(burst) {}

    /// Takes up to `wanted` tokens from `key`'s bucket at `nowSeconds`; returns how many it got.
    std::size_t Take(const std::string& key, std::size_t wanted, double nowSeconds);
    /// Whole seconds until `key` has a token again (at least 1).
    int RetryAfter(const std::string& key, double nowSeconds) const;
    std::size_t keys() const { return buckets_.size(); }

private:
    struct Bucket {
        double tokens;
        double at;
    };
    Bucket& Refill(const std::string& key, double nowSeconds);
    void Prune(double nowSeconds);

    double perSecond_;
    double burst_;
    std::unordered_map<std::string, Bucket> buckets_;
    double prunedAt_ = 0.0;
};

class RedisClient;

/// The same buckets counted where several servers see them: in Redis (one atomic script a call),
/// keyed `prefix` + the key, so an address pays once whichever server it calls. Time is the
/// callers' wall clock (seconds since 1970), comparable between servers. Without Redis, or while
/// it cannot be reached, the buckets are this process's own. Thread-safe.
class SharedTokenBuckets {
public:
    /// `redis` may be null: per process only.
    SharedTokenBuckets(double perMinute, double burst, std::shared_ptr<RedisClient> redis, std::string prefix);

    struct Taken {
        std::size_t got = 0;  ///< tokens taken
        int retryAfter = 0;   ///< whole seconds until the next token when none is left (at least 1), else 0
    };
    /// Takes up to `wanted` tokens from `key`'s bucket at `nowSeconds`.
    Taken Take(const std::string& key, std::size_t wanted, double nowSeconds);
    bool shared() const { return redis_ != nullptr; }

private:
    double perMinute_, burst_;
    std::shared_ptr<RedisClient> redis_;
    std::string prefix_;
    std::mutex lock_;
    TokenBuckets local_;  ///< without Redis
};

}  // namespace kv::server
