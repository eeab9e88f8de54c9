#pragma once
// The roads' sampled centrelines on a grid, so that "is this point near a road?" looks at a few
// cells instead of every segment of the map.
#include "platform/math.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kv {

/// Distance in the horizontal plane from a point to a segment.
float SegmentDistance(Vector3 p, Vector3 a, Vector3 b);

class RoadIndex {
public:
    /// `halfWidths[r]` is subtracted from the distance to road r's centreline (its paved half,
    /// or the room it keeps clear); points farther than `reach` beyond it are not found.
    RoadIndex(const std::vector<std::vector<Vector3>>& sampled, std::vector<float> halfWidths, float reach);

    struct Hit {
        float distance;     ///< m beyond the road's half width, at least 0
        std::size_t road;   ///< index into the sampled roads
    };
    /// The nearest road when its distance is at most the reach, else nothing.
    std::optional<Hit> Near(Vector3 p, float reach) const;

private:
    static constexpr float kCell = 64.0f;  ///< m
    static long Cell(float v);
    static uint64_t Key(long x, long z);

    const std::vector<std::vector<Vector3>>& sampled_;
    std::vector<float> half_;
    std::unordered_map<uint64_t, std::vector<std::pair<std::size_t, std::size_t>>> cells_;
};

}  // namespace kv
