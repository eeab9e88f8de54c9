/*
 * Lists road segments under the grid cells they could matter to, so that a query reads the list of
 * a single cell. The constructor grows each segment's box by the reach plus the road's half width,
 * and Near then measures exact distances for the segments it finds. The sampled points are held by
 * reference and must outlive the index unchanged.
 */
#include "tools/world/RoadIndex.h"

#include <algorithm>
#include <cmath>

namespace kv {

float SegmentDistance(Vector3 p, Vector3 a, Vector3 b) {
    Vector2 P{p.x, p.z}, A{a.x, a.z}, B{b.x, b.z};
    Vector2 ab = B - A;
    float len2 = ab.sqrMagnitude();
    // Clamping t keeps the foot on the segment; one of no length uses t = 0, the distance to a.
    float t = len2 > 0 ? Mathf::Clamp01(Vector2::Dot(P - A, ab) / len2) : 0.0f;
    return (P - (A + ab * t)).magnitude();
}

RoadIndex::RoadIndex(const std::vector<std::vector<Vector3>>& sampled, std::vector<float> halfWidths, float reach)
    : sampled_(sampled), half_(std::move(halfWidths)) {
    for (std::size_t r = 0; r < sampled.size(); ++r) {
        const auto& s = sampled[r];
        const float margin = reach + half_[r];
        for (std::size_t k = 0; k < s.size(); ++k) {
            // The last sample pairs with itself, so a road of one point is indexed too.
            const Vector3 a = s[k], b = k + 1 < s.size() ? s[k + 1] : s[k];
            // Long segments go in cell-sized pieces, so each covers a few cells, not a square of them.
            const int pieces = 1 + static_cast<int>(SegmentDistance(a, b, b) / kCell);
            for (int i = 0; i < pieces; ++i) {
                const Vector3 p = Vector3::Lerp(a, b, static_cast<float>(i) / static_cast<float>(pieces));
                const Vector3 q = Vector3::Lerp(a, b, static_cast<float>(i + 1) / static_cast<float>(pieces));
                for (long cx = Cell(std::min(p.x, q.x) - margin); cx <= Cell(std::max(p.x, q.x) + margin); ++cx)
                    for (long cz = Cell(std::min(p.z, q.z) - margin); cz <= Cell(std::max(p.z, q.z) + margin); ++cz) {
                        auto& list = cells_[Key(cx, cz)];
                        // Pieces of one segment follow each other, so comparing with the last
                        // entry is enough to avoid duplicates.
                        if (list.empty() || list.back() != std::pair{r, k}) list.emplace_back(r, k);
                    }
            }
        }
    }
}

std::optional<RoadIndex::Hit> RoadIndex::Near(Vector3 p, float reach) const {
    // One cell suffices as long as reach is no larger than the constructor's.
    auto it = cells_.find(Key(Cell(p.x), Cell(p.z)));
    if (it == cells_.end()) return std::nullopt;
    Hit best{Mathf::Infinity, 0};
    for (auto [r, k] : it->second) {
        const auto& s = sampled_[r];
        const Vector3 b = k + 1 < s.size() ? s[k + 1] : s[k];
        // Negative inside the half width, so where roads overlap, the one the point lies deepest
        // in wins.
        const float d = SegmentDistance(p, s[k], b) - half_[r];
        if (d < best.distance) best = {d, r};
    }
    if (best.distance > reach) return std::nullopt;
    best.distance = std::max(best.distance, 0.0f);
    return best;
}

// Rounds down rather than towards zero: -10 m belongs to cell -1, not 0.
long RoadIndex::Cell(float v) { return static_cast<long>(std::floor(v / kCell)); }

uint64_t RoadIndex::Key(long x, long z) {
    // The inner cast stops a negative z from spilling its sign bits into x's half.
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
}

}  // namespace kv
