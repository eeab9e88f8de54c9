#pragma once
// How long the server's service rounds take, from the first event handled to the flush: the
// time a relayed message spends inside the server at most. A fixed histogram, so that keeping
// count costs nothing on the hot path.
#include <array>
#include <cstdint>

namespace kv::server {

class RoundTimes {
public:
    static constexpr double kBucketMs = 0.01;  ///< 10 microseconds
    static constexpr std::size_t kBuckets = 5000;  ///< up to 50 ms; longer ones count in the last

    void Add(double ms) {
        auto i = static_cast<std::size_t>(ms / kBucketMs);
        ++counts_[i < kBuckets ? i : kBuckets - 1];
        ++total_;
    }
    uint64_t total() const { return total_; }
    /// The round time below which a share `p` (0 to 1) of the rounds stayed, in ms.
    double Percentile(double p) const {
        if (total_ == 0) return 0;
        auto want = static_cast<uint64_t>(p * static_cast<double>(total_));
        uint64_t seen = 0;
        for (std::size_t i = 0; i < kBuckets; ++i) {
            seen += counts_[i];
            if (seen > want) return static_cast<double>(i + 1) * kBucketMs;
        }
        return static_cast<double>(kBuckets) * kBucketMs;
    }

private:
    std::array<uint32_t, kBuckets> counts_{};
    uint64_t total_ = 0;
};

}  // namespace kv::server
