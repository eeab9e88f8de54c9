/*
 * Connects poses to a figure's transforms. Bind looks up the joints by name and must come before
 * Apply, which writes a BodyPose to whichever joints were found. SolveTwoBone stands apart from
 * both: it works on world positions and corrects a limb as it is currently posed, so its result
 * lasts only until the next Apply turns those joints.
 */
#include "engine/animation/FigureRig.h"

#include <cmath>

namespace kv {

namespace {
// Indexed by FigureJoint, so the order here must follow the enum exactly.
constexpr std::array<std::string_view, kFigureJoints> kNames = {
    "Hips", "Spine", "Neck", "Head", "UpperArmL", "LowerArmL", "HandL", "UpperArmR", "LowerArmR", "HandR",
    "UpperLegL", "LowerLegL", "FootL", "UpperLegR", "LowerLegR", "FootR"};

// Searches a child's whole subtree before its next sibling; the starting transform itself is not
// tested.
Transform* FindBelow(Transform* t, std::string_view name) {
    for (Transform* child : t->children()) {
        if (child->gameObject()->name() == name) return child;
        if (Transform* found = FindBelow(child, name)) return found;
    }
    return nullptr;
}
}  // namespace

std::string_view FigureJointName(FigureJoint joint) { return kNames[static_cast<std::size_t>(joint)]; }

BodyPose BodyPose::Lerp(const BodyPose& a, const BodyPose& b, float t) {
    BodyPose out;
    // Angles blend as plain numbers, not along the shortest turn: halfway between 170 and -170 is
    // 0.
    for (std::size_t i = 0; i < kFigureJoints; ++i) out.euler[i] = Vector3::Lerp(a.euler[i], b.euler[i], t);
    out.hips = Vector3::Lerp(a.hips, b.hips, t);
    return out;
}

bool FigureRig::Bind(Transform* root) {
    // Every slot is rewritten, so binding again keeps no joint of an earlier figure, and a null
    // root clears them all.
    for (std::size_t i = 0; i < kFigureJoints; ++i) joints_[i] = root ? FindBelow(root, kNames[i]) : nullptr;
    return bound();
}

void FigureRig::Apply(const BodyPose& pose) const {
    for (std::size_t i = 0; i < kFigureJoints; ++i)
        if (Transform* t = joints_[i].get()) t->SetLocalRotation(Quaternion::Euler(pose.euler[i]));
    if (Transform* hips = joint(FigureJoint::Hips)) hips->SetLocalPosition(pose.hips);
}

void SolveTwoBone(Transform& root, Transform& middle, const Transform& end, Vector3 goal, float weight) {
    weight = Mathf::Clamp01(weight);
    if (weight <= 0.0f) return;
    const Vector3 a0 = root.position(), b0 = middle.position(), c0 = end.position();
    const float upper = (b0 - a0).magnitude(), lower = (c0 - b0).magnitude();
    if (upper < 1e-5f || lower < 1e-5f) return;
    // The weight shortens the move of the end point itself, so the solve below is always a full
    // one.
    const Vector3 target = Vector3::Lerp(c0, goal, weight);
    Vector3 toTarget = target - a0;
    float reach = toTarget.magnitude();
    if (reach < 1e-5f) return;
    const Vector3 dir = toTarget / reach;
    // Kept just inside the lengths the two bones can span, so that they form a real triangle:
    // bones of 0.3 and 0.25 allow 0.0501 to 0.5499.
    reach = Mathf::Clamp(reach, std::fabs(upper - lower) + 1e-4f, upper + lower - 1e-4f);

    // The bend stays in the plane of the target and the elbow's present side.
    Vector3 bend = Vector3::ProjectOnPlane(b0 - a0, dir);
    // A limb lying along the target line shows no side to bend to, so the lower bone is tried
    // next, then the root's forward direction.
    if (bend.sqrMagnitude() < 1e-8f) bend = Vector3::ProjectOnPlane(c0 - b0, dir) * -1.0f;
    if (bend.sqrMagnitude() < 1e-8f) bend = Vector3::ProjectOnPlane(root.forward(), dir);
    bend = bend.normalized();

    // Law of cosines for the angle at the root: with both bones and the reach at 0.3 the cosine is
    // 0.5, which is 60 degrees.
    const float cosRoot = Mathf::Clamp((upper * upper + reach * reach - lower * lower) / (2.0f * upper * reach), -1.0f, 1.0f);
    const float sinRoot = std::sqrt(std::max(0.0f, 1.0f - cosRoot * cosRoot));
    const Vector3 elbow = a0 + (dir * cosRoot + bend * sinRoot) * upper;

    root.SetRotation(Quaternion::FromToRotation(b0 - a0, elbow - a0) * root.rotation());
    // Turning the root has carried the middle and end joints along, so their positions must be
    // read again before the second turn.
    const Vector3 b1 = middle.position(), c1 = end.position();
    const Vector3 wrist = a0 + dir * reach;
    middle.SetRotation(Quaternion::FromToRotation(c1 - b1, wrist - b1) * middle.rotation());
}

}  // namespace kv
