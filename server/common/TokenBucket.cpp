#include "server/common/TokenBucket.h"

#include <algorithm>
#include <cmath>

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

}  // namespace kv::server
