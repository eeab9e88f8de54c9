#pragma once
// Rate limits keyed by a text (an address, a device): each key has a bucket of `burst` tokens
// that refills at `perMinute` a minute; a call takes tokens or, when there are too few, learns
// how many seconds until there are. Time comes in from the caller, so tests need no waiting.
// Not thread-safe: the caller holds its lock.
#include <cstddef>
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

}  // namespace kv::server
