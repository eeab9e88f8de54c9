#pragma once
// Ear-clipping triangulation of a simple closed outline in the plane, used for the floors of
// fenced areas. Either winding works; a self-intersecting outline gives the triangles found
// before the search gave up.
#include "platform/math.h"

#include <vector>

namespace kv {

class Triangulator {
public:
    explicit Triangulator(std::vector<Vector2> points) : points_(std::move(points)) {}
    /// The outline's x and z.
    static Triangulator FromXZ(const std::vector<Vector3>& points);

    /// Indices into the points, three per triangle.
    std::vector<int> Triangulate() const;
    /// Signed area: positive for a counter-clockwise outline.
    float Area() const;
    /// Whether the corner u, v, w of the working list is an ear.
    bool Snip(int u, int v, int w, int n, const std::vector<int>& V) const;
    static bool InsideTriangle(Vector2 A, Vector2 B, Vector2 C, Vector2 P);

private:
    std::vector<Vector2> points_;
};

}  // namespace kv
