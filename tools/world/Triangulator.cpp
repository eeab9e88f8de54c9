/*
 * Cuts a polygon into triangles by repeatedly clipping a convex corner that holds no other vertex.
 * Triangulate uses the sign of Area to lay out a counter-clockwise index list, then walks it, asks
 * Snip about one corner at a time and erases the tip of each ear. Snip leaves the containment test
 * to InsideTriangle. Only the index list shrinks; the points stay as given.
 */
#include "tools/world/Triangulator.h"

#include <algorithm>
#include <limits>

namespace kv {

// Height is dropped but the order is kept, so the resulting indices also address the original 3D
// points.
Triangulator Triangulator::FromXZ(const std::vector<Vector3>& points) {
    std::vector<Vector2> flat;
    flat.reserve(points.size());
    for (const Vector3& p : points) flat.push_back({p.x, p.z});
    return Triangulator(std::move(flat));
}

float Triangulator::Area() const {
    const int n = static_cast<int>(points_.size());
    float a = 0.0f;
    for (int p = n - 1, q = 0; q < n; p = q++) {
        const Vector2 P = points_[static_cast<std::size_t>(p)], Q = points_[static_cast<std::size_t>(q)];
        a += P.x * Q.y - Q.x * P.y;
    }
    return a * 0.5f;
}

// Holds only for a counter-clockwise A, B, C; a point on an edge counts as inside.
bool Triangulator::InsideTriangle(Vector2 A, Vector2 B, Vector2 C, Vector2 P) {
    const float ab = (C.x - B.x) * (P.y - B.y) - (C.y - B.y) * (P.x - B.x);
    const float ca = (B.x - A.x) * (P.y - A.y) - (B.y - A.y) * (P.x - A.x);
    const float bc = (A.x - C.x) * (P.y - C.y) - (A.y - C.y) * (P.x - C.x);
    return ab >= 0.0f && bc >= 0.0f && ca >= 0.0f;
}

bool Triangulator::Snip(int u, int v, int w, int n, const std::vector<int>& V) const {
    auto at = [&](int i) { return points_[static_cast<std::size_t>(V[static_cast<std::size_t>(i)])]; };
    const Vector2 A = at(u), B = at(v), C = at(w);
    // Only a cross product above zero passes, which rejects reflex and collinear corners.
    if ((B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x) < std::numeric_limits<float>::denorm_min())
        return false;
    for (int p = 0; p < n; ++p) {
        if (p == u || p == v || p == w) continue;
        if (InsideTriangle(A, B, C, at(p))) return false;
    }
    return true;
}

std::vector<int> Triangulator::Triangulate() const {
    std::vector<int> indices;
    const int n = static_cast<int>(points_.size());
    if (n < 3) return indices;
    std::vector<int> V(static_cast<std::size_t>(n));
    if (Area() > 0.0f)
        for (int i = 0; i < n; ++i) V[static_cast<std::size_t>(i)] = i;
    else
        for (int i = 0; i < n; ++i) V[static_cast<std::size_t>(i)] = n - 1 - i;

    int m = n;
    // Two laps without an ear end the search; each clip restarts the count for the shorter list.
    int guard = 2 * m;
    for (int v = m - 1; m > 2;) {
        if (guard-- <= 0) break;  // a self-intersecting outline: keep what was found
        int u = v;
        if (m <= u) u = 0;
        v = u + 1;
        if (m <= v) v = 0;
        int w = v + 1;
        if (m <= w) w = 0;
        if (Snip(u, v, w, m, V)) {
            indices.push_back(V[static_cast<std::size_t>(u)]);
            indices.push_back(V[static_cast<std::size_t>(v)]);
            indices.push_back(V[static_cast<std::size_t>(w)]);
            V.erase(V.begin() + v);
            --m;
            guard = 2 * m;
        }
    }
    // Reversing makes each triangle clockwise: a counter-clockwise square collects 3,0,1,1,2,3 and
    // returns 3,2,1,1,0,3.
    std::reverse(indices.begin(), indices.end());
    return indices;
}

}  // namespace kv
