#include "tools/world/RoadTool.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr float kTwoPi = 2.0f * Mathf::PI;

/// Direction and length in the horizontal plane; zero direction for a leg of 0.00001 m or less.
struct Leg {
    Vector3 dir;
    float length;
};
Leg Horizontal(Vector3 from, Vector3 to) {
    Vector3 d{to.x - from.x, 0.0f, to.z - from.z};
    float len = d.magnitude();
    return {len > 0.00001f ? d / len : Vector3::zero, len};
}

}  // namespace

float RoadTool::NormalizeAngle(float a) {
    while (a < 0.0f) a += kTwoPi;
    while (a > kTwoPi) a -= kTwoPi;
    return a;
}

float RoadTool::LerpAlongSegmentY(Vector3 A, Vector3 B, float distFromBToPoint, float lenAB) {
    return A.y + (B.y - A.y) * Mathf::Clamp01((lenAB - distFromBToPoint) / std::max(lenAB, 0.000001f));
}

std::vector<int> RoadTool::OffsetTriangles(const std::vector<int>& tris, int offset) {
    std::vector<int> out(tris);
    for (int& i : out) i += offset;
    return out;
}

std::vector<Vector3> RoadTool::SamplePolylineWithFillets(const std::vector<Vector3>& pts, float radius, int segs) {
    std::vector<Vector3> out;
    if (pts.empty()) return out;
    out.push_back(pts.front());
    if (pts.size() < 3) {
        if (pts.size() > 1) out.push_back(pts.back());
        return out;
    }
    const int s = std::max(1, segs);
    for (std::size_t k = 1; k + 1 < pts.size(); ++k) {
        const Vector3 P0 = pts[k - 1], P1 = pts[k], P2 = pts[k + 1];
        const Leg in = Horizontal(P0, P1), out2 = Horizontal(P1, P2);
        const Vector3 d1 = in.dir, d2 = out2.dir;
        const float L1 = in.length, L2 = out2.length;
        // A leg of no length has no corner to round: an arc there would spike a full radius away.
        if (Vector3::Dot(d1, d2) > 0.999f || d1 == Vector3::zero || d2 == Vector3::zero) {
            out.push_back(P1);
            continue;
        }
        const float theta = std::acos(Mathf::Clamp(-Vector3::Dot(d1, d2), -1.0f, 1.0f));
        const float h = theta / 2.0f;
        if (std::tan(h) < 0.001f) {
            out.push_back(P1);
            continue;
        }
        const float t = std::min({radius / std::tan(h), 0.45f * L1, 0.45f * L2});
        const Vector3 b = (d2 - d1).normalized();
        const Vector3 C = P1 + b * (radius / std::sin(h));
        const Vector3 T1 = P1 - d1 * t, T2 = P1 + d2 * t;

        float a1 = NormalizeAngle(std::atan2(T1.z - C.z, T1.x - C.x));
        float a2 = NormalizeAngle(std::atan2(T2.z - C.z, T2.x - C.x));
        if (d1.x * d2.z - d1.z * d2.x > 0.0f) {
            if (a1 > a2) a2 += kTwoPi;
        } else if (a2 > a1) {
            a2 -= kTwoPi;
        }
        const float y1 = P0.y + (P1.y - P0.y) * Mathf::Clamp01((L1 - t) / std::max(L1, 0.000001f));
        const float y2 = P1.y + (P2.y - P1.y) * Mathf::Clamp01(t / std::max(L2, 0.000001f));

        const Vector3 entry{T1.x, y1, T1.z};
        if ((entry - out.back()).sqrMagnitude() > 0.00000001f) out.push_back(entry);
        for (int i = 1; i <= s; ++i) {
            // The arc keeps the full radius even where the 45 % limit shortened the tangents.
            float u = static_cast<float>(i) / static_cast<float>(s + 1);
            float a = a1 + (a2 - a1) * u;
            out.push_back({C.x + std::cos(a) * radius, y1 + (y2 - y1) * u, C.z + std::sin(a) * radius});
        }
        out.push_back({T2.x, y2, T2.z});
    }
    out.push_back(pts.back());
    return out;
}

Vector3 RoadTool::CubicHermite(Vector3 p1, Vector3 m1, Vector3 p2, Vector3 m2, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return p1 * (2 * t3 - 3 * t2 + 1) + m1 * (t3 - 2 * t2 + t) + p2 * (3 * t2 - 2 * t3) + m2 * (t3 - t2);
}

std::vector<Vector3> RoadTool::SampleCatmullRomSpline(const std::vector<Vector3>& pts, int sub, float tangentScale) {
    std::vector<Vector3> out;
    if (pts.empty()) return out;
    const int n = static_cast<int>(pts.size());
    const int steps = std::max(1, sub);
    for (int k = 0; k + 1 < n; ++k) {
        const Vector3 p0 = pts[static_cast<std::size_t>(std::max(k - 1, 0))];
        const Vector3 p1 = pts[static_cast<std::size_t>(k)];
        const Vector3 p2 = pts[static_cast<std::size_t>(k + 1)];
        const Vector3 p3 = pts[static_cast<std::size_t>(std::min(k + 2, n - 1))];
        const Vector3 m1 = (p2 - p0) * 0.5f * tangentScale;
        const Vector3 m2 = (p3 - p1) * 0.5f * tangentScale;
        for (int i = 0; i < steps; ++i)
            out.push_back(CubicHermite(p1, m1, p2, m2, static_cast<float>(i) / static_cast<float>(steps)));
    }
    out.push_back(pts.back());
    return out;
}

void RoadTool::ApplyInclineLimit(std::vector<Vector3>& pts, float maxAngle) {
    if (pts.size() < 3) return;
    const float slope = std::tan(maxAngle * Mathf::Deg2Rad);
    for (std::size_t k = 1; k < pts.size(); ++k) {
        const float run = Horizontal(pts[k - 1], pts[k]).length;
        const float rise = slope * run;
        const float diff = pts[k].y - pts[k - 1].y;
        if (std::abs(diff) > rise) pts[k].y = pts[k - 1].y + (diff > 0 ? rise : -rise);
    }
}

std::vector<Vector3> RoadTool::GetSampledPoints() const {
    std::vector<Vector3> pts;
    for (const auto& cp : controlPoints)
        if (cp) pts.push_back(cp->position());
    std::vector<Vector3> samples = samplingMode == PathSampling::CatmullRom
                                       ? SampleCatmullRomSpline(pts, splineSubdivisions, catmullTangentScale)
                                       : SamplePolylineWithFillets(pts, cornerRadius, cornerSegments);
    ApplyInclineLimit(samples, maxIncline);
    return samples;
}

void RoadTool::Inspect(Inspector& inspector) {
    inspector.Field("samplingMode", static_cast<int>(samplingMode));
    inspector.Field("cornerRadius", cornerRadius);
    inspector.Field("maxIncline", maxIncline);
    inspector.Field("roadWidth", roadWidth);
    inspector.Field("roadLength", roadLength);
}

}  // namespace kv
