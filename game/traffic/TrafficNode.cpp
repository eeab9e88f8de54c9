/*
 * Turns a few control points into parallel lanes of waypoint objects. GenerateLanes removes the
 * earlier lanes, then asks LanePoints for each lane's positions and passes them to
 * CreateTrafficPath, which builds the objects. LanePoints shifts the evenly spaced centre line
 * from SampleCentre sideways, so the lanes share one node count and their nodes lie side by side.
 */
#include "game/traffic/TrafficNode.h"

#include <algorithm>

namespace kv {

TrafficPath* CreateTrafficPath(const std::string& name, Transform* parent, const std::vector<Vector3>& points,
                               TrafficDirection direction) {
    auto* go = GameObject::Create(name, parent);
    auto* path = go->AddComponent<TrafficPath>();
    path->trafficDirection = direction;
    for (std::size_t i = 0; i < points.size(); ++i) {
        auto* w = GameObject::Create("W" + std::to_string(i), go->transform());
        // Set as a world position after parenting, so the parent's own placement does not shift
        // the lane.
        w->transform()->SetPosition(points[i]);
        w->AddComponent<TrafficNode>();
        path->waypoints.push_back(w->transform());
    }
    return path;
}

namespace {

// Cubic Hermite between p1 and p2 with tangents scaled from the neighbours.
Vector3 Hermite(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float smooth, float t) {
    const Vector3 m1 = (p2 - p0) * smooth, m2 = (p3 - p1) * smooth;
    const float t2 = t * t, t3 = t2 * t;
    return p1 * (2 * t3 - 3 * t2 + 1) + m1 * (t3 - 2 * t2 + t) + p2 * (-2 * t3 + 3 * t2) + m2 * (t3 - t2);
}

constexpr int kSamplesPerSpan = 16;

}  // namespace

std::vector<Vector3> TrafficMultiPathTool::SampleCentre() const {
    const std::size_t n = controlPoints.size();
    if (n < 2) return controlPoints;
    std::vector<Vector3> dense;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // An end span has no outer neighbour and uses its own end point instead, which makes that
        // tangent one-sided.
        const Vector3& p0 = controlPoints[i == 0 ? 0 : i - 1];
        const Vector3& p3 = controlPoints[std::min(i + 2, n - 1)];
        // Stops short of t = 1, which is the next span's t = 0; the very last point is added after
        // the loops.
        for (int s = 0; s < kSamplesPerSpan; ++s)
            dense.push_back(Hermite(p0, controlPoints[i], controlPoints[i + 1], p3, tangentSmooth,
                                    static_cast<float>(s) / kSamplesPerSpan));
    }
    dense.push_back(controlPoints.back());

    // The floor keeps the walk below advancing; a spacing of zero would never leave the inner
    // loop.
    const float spacing = std::max(nodeSpacing, 0.1f);
    std::vector<Vector3> out{dense.front()};
    float carried = 0.0f;  // metres walked since the last node
    for (std::size_t i = 1; i < dense.size(); ++i) {
        Vector3 from = dense[i - 1];
        float span = (dense[i] - from).magnitude();
        // With spacing 15, 10 m carried and a span of 8 m, a node falls 5 m into the span and the
        // remaining 3 m carry over. A zero-length span cannot get in here, because carried stays
        // below spacing, so the division holds.
        while (carried + span >= spacing) {
            const float step = spacing - carried;
            from = Vector3::Lerp(from, dense[i], step / span);
            out.push_back(from);
            span -= step;
            carried = 0.0f;
        }
        carried += span;
    }
    if ((out.back() - dense.back()).magnitude() > 0.01f) out.push_back(dense.back());
    return out;
}

std::vector<Vector3> TrafficMultiPathTool::LanePoints(int lane) const {
    const std::vector<Vector3> centre = SampleCentre();
    // Centres the lanes on the curve: two lanes at 4.5 m lie at -2.25 and +2.25, three at -4.5, 0
    // and +4.5.
    const float offset = globalOffset + (static_cast<float>(lane) - static_cast<float>(laneCount - 1) * 0.5f) * laneSpacing;
    std::vector<Vector3> out;
    for (std::size_t i = 0; i < centre.size(); ++i) {
        Vector3 along = centre[std::min(i + 1, centre.size() - 1)] - centre[i == 0 ? 0 : i - 1];
        // Flattened so that a slope neither tilts nor shortens the sideways shift.
        along.y = 0;
        const Vector3 d = along.normalized();
        const Vector3 right{d.z, 0, -d.x};
        out.push_back(centre[i] + right * offset + Vector3::up * Y_OFFSET);
    }
    // The side is judged without globalOffset, so moving the whole road does not change a lane's
    // direction. The middle lane of an odd count is on neither side and runs forward.
    const bool rightOfCentre = offset - globalOffset > 0.0f;
    const bool leftOfCentre = offset - globalOffset < 0.0f;
    const bool backward = laneFlow == LaneFlowMode::TwoWay_SplitByCenter &&
                          (rightSideGoesBackward ? rightOfCentre : leftOfCentre);
    if (backward) std::reverse(out.begin(), out.end());
    return out;
}

std::vector<TrafficPath*> TrafficMultiPathTool::GenerateLanes() {
    // Walks a copy, since destroying a child changes the list; children without a TrafficPath
    // stay.
    for (Transform* child : std::vector<Transform*>(transform()->children()))
        if (child->GetComponent<TrafficPath>()) Object::DestroyImmediate(child->gameObject());
    std::vector<TrafficPath*> lanes;
    for (int lane = 0; lane < laneCount; ++lane)
        lanes.push_back(CreateTrafficPath("Lane" + std::to_string(lane), transform(), LanePoints(lane), childTrafficDirection));
    return lanes;
}

}  // namespace kv
