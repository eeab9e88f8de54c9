#pragma once
// A roadside camera point for the rig's roadside view. The rig finds the points by their tag
// "Cinematic"; the node numbers each point from its object's name ("CinematicPoint 12" is 12).
// In the debug overlay it shows where it looks: a camera frustum and a sphere at the point.
#include "platform/engine.h"
#include "platform/rendering.h"

namespace kv {

class CinematicNode : public Component {
public:
    /// The second space-separated word of the object's name as a decimal number; -1 without one.
    int NodeIndex() const;
    /// The same rule on any name.
    static int IndexFromName(std::string_view name);

    static constexpr float kFieldOfView = 45.0f;  ///< degrees, vertical
    static constexpr float kRange = 6.0f;         ///< m, the frustum's far end
    static constexpr float kNear = 0.3f;          ///< m
    static constexpr float kAspect = 1.33f;
    static constexpr int kCircleSegments = 24;    ///< lines per circle of the sphere
    static inline const Color kFrustum{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    static inline const Color kSphere{1.0f, 1.0f, 0.0f, 0.25f};
    static inline const Color kSelectedFrustum{1.0f, 0.7f, 0.0f, 1.0f};
    static inline const Color kSelectedSphere{1.0f, 0.7f, 0.0f, 0.35f};
    static constexpr float kSphereRadius = 1.2f;          ///< m
    static constexpr float kSelectedSphereRadius = 1.5f;  ///< m

    /// Adds this frame's lines for the point: the frustum in its pose (12 edges), then the sphere
    /// as three circles about the point (orange and larger when `selected`).
    void DrawGizmo(bool selected) const;

    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
