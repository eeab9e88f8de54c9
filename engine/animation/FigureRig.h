#pragma once
// The joints of our jointed figures, found by name under an animator's object, and the pose an
// animator gives them: an angle per joint and the height of the hips.
#include "platform/engine.h"
#include "platform/math.h"

#include <array>
#include <string_view>

namespace kv {

enum class FigureJoint {
    Hips, Spine, Neck, Head,
    UpperArmL, LowerArmL, HandL, UpperArmR, LowerArmR, HandR,
    UpperLegL, LowerLegL, FootL, UpperLegR, LowerLegR, FootR,
    Count
};
inline constexpr std::size_t kFigureJoints = static_cast<std::size_t>(FigureJoint::Count);
std::string_view FigureJointName(FigureJoint joint);

/// Local Euler angles (degrees) of every joint, and the hips' local position.
struct BodyPose {
    std::array<Vector3, kFigureJoints> euler{};
    Vector3 hips;

    Vector3& operator[](FigureJoint j) { return euler[static_cast<std::size_t>(j)]; }
    const Vector3& operator[](FigureJoint j) const { return euler[static_cast<std::size_t>(j)]; }
    static BodyPose Lerp(const BodyPose& a, const BodyPose& b, float t);
};

class FigureRig {
public:
    /// Finds each joint by name among the objects below `root` (the first one met, depth
    /// first); false when the figure has no "Hips".
    bool Bind(Transform* root);
    bool bound() const { return joint(FigureJoint::Hips) != nullptr; }
    Transform* joint(FigureJoint j) const { return joints_[static_cast<std::size_t>(j)].get(); }
    /// Turns every joint found; the hips also move.
    void Apply(const BodyPose& pose) const;

private:
    std::array<Ref<Transform>, kFigureJoints> joints_{};
};

/// Bends a two-bone limb (root joint, middle joint, end) so that its end moves `weight` of the
/// way towards `goal`, keeping the knee or elbow on the side it already bends to. A goal out of
/// reach straightens the limb towards it. Turns the root and middle joints only.
void SolveTwoBone(Transform& root, Transform& middle, const Transform& end, Vector3 goal, float weight);

}  // namespace kv
