/*
 * Reads a point's number from its object's name and draws the point's view as debug lines. The
 * number is parsed afresh on each request, so a renamed object needs no update. Drawing keeps no
 * state either: the lines are worked out from the present transform on each call.
 */
#include "game/cameras/CinematicNode.h"

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

namespace kv {

int CinematicNode::IndexFromName(std::string_view name) {
    // Two spaces in a row leave the second word empty, which gives -1.
    std::size_t space = name.find(' ');
    if (space == std::string_view::npos) return -1;
    std::string_view second = name.substr(space + 1);
    second = second.substr(0, second.find(' '));
    int value = 0;
    auto [end, error] = std::from_chars(second.data(), second.data() + second.size(), value);
    // The whole word must be used up: "Point 12 b" gives 12, but "Point 12b" stops at the b and
    // gives -1.
    if (second.empty() || error != std::errc() || end != second.data() + second.size()) return -1;
    return value;
}

int CinematicNode::NodeIndex() const { return IndexFromName(gameObject()->name()); }

void CinematicNode::DrawGizmo(bool selected) const {
    const Transform* t = transform();
    const Color frustum = selected ? kSelectedFrustum : kFrustum;
    // Half the height per metre of distance, about 0.414, so the far end at 6 m reaches about 2.49
    // m up and 3.31 m sideways from its middle.
    const float tanHalf = std::tan(kFieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f);
    // The four corners of the frustum's cross-section at `distance` along the point's forward.
    auto corners = [&](float distance) {
        const float h = distance * tanHalf, w = h * kAspect;
        return std::array<Vector3, 4>{t->TransformPoint({-w, -h, distance}), t->TransformPoint({w, -h, distance}),
                                      t->TransformPoint({w, h, distance}), t->TransformPoint({-w, h, distance})};
    };
    const auto nearEnd = corners(kNear), farEnd = corners(kRange);
    for (std::size_t i = 0; i < 4; ++i) {
        DebugLines::Add(nearEnd[i], nearEnd[(i + 1) % 4], frustum);
        DebugLines::Add(farEnd[i], farEnd[(i + 1) % 4], frustum);
        DebugLines::Add(nearEnd[i], farEnd[i], frustum);
    }
    const Color sphere = selected ? kSelectedSphere : kSphere;
    const float radius = selected ? kSelectedSphereRadius : kSphereRadius;
    const Vector3 centre = t->position();
    // Each pair of world axes spans the plane of one circle, so the sphere does not tilt with the
    // object.
    const Vector3 axes[3][2] = {{Vector3::right, Vector3::up}, {Vector3::up, Vector3::forward}, {Vector3::forward, Vector3::right}};
    for (const auto& axis : axes)
        for (int s = 0; s < kCircleSegments; ++s) {
            auto at = [&](int k) {
                // Step k is k * 15 degrees; step 24 comes back to the start and closes the circle.
                const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / kCircleSegments;
                return centre + (axis[0] * std::cos(a) + axis[1] * std::sin(a)) * radius;
            };
            DebugLines::Add(at(s), at(s + 1), sphere);
        }
}

void CinematicNode::Inspect(Inspector& in) { in.Field("NodeIndex", NodeIndex()); }

}  // namespace kv
