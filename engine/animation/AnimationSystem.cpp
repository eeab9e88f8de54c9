/*
 * Keeps the list of enabled animators and takes the live ones through their frame. Animate steps
 * the state machine, blends the outgoing and current poses while a fade runs, puts the result on
 * the figure, then lets listeners set limb goals and bends the limbs last. The order matters: the
 * goals work on top of the pose, which would overwrite them if it came later.
 */
#include "engine/animation/AnimationSystem.h"

#include "engine/animation/AnimatorState.h"
#include "engine/animation/FigureMotions.h"

#include <algorithm>

namespace kv {

namespace {

struct Limb {
    FigureJoint root, middle, end;
};
// In the order of AvatarIKGoal.
constexpr Limb kLimbs[] = {{FigureJoint::UpperLegL, FigureJoint::LowerLegL, FigureJoint::FootL},
                           {FigureJoint::UpperLegR, FigureJoint::LowerLegR, FigureJoint::FootR},
                           {FigureJoint::UpperArmL, FigureJoint::LowerArmL, FigureJoint::HandL},
                           {FigureJoint::UpperArmR, FigureJoint::LowerArmR, FigureJoint::HandR}};

BodyPose PoseOf(const Animator::State& s, const Animator::State::Playback& p) {
    return EvaluateMotion(s.controller->states[static_cast<std::size_t>(p.state)], p.cycle, s);
}

void SolveLimbs(Animator::State& s) {
    for (std::size_t g = 0; g < s.goals.size(); ++g) {
        const auto& goal = s.goals[g];
        Transform* root = s.rig.joint(kLimbs[g].root);
        Transform* middle = s.rig.joint(kLimbs[g].middle);
        Transform* end = s.rig.joint(kLimbs[g].end);
        if (!root || !middle || !end) continue;
        // Position goes first because bending the limb can turn its end too; the rotation goal
        // then blends from whatever that left.
        if (goal.positionWeight > 0.0f) SolveTwoBone(*root, *middle, *end, goal.position, goal.positionWeight);
        if (goal.rotationWeight > 0.0f)
            end->SetRotation(Quaternion::Slerp(end->rotation(), goal.rotation, goal.rotationWeight));
    }
}

}  // namespace

AnimationSystem::AnimationSystem() { Engine::Current().AddSystem(this); }
AnimationSystem::~AnimationSystem() {
    if (Engine::Exists()) Engine::Current().RemoveSystem(this);
}

void AnimationSystem::Add(Animator* animator) {
    if (std::find(animators_.begin(), animators_.end(), Ref<Animator>(animator)) == animators_.end())
        animators_.emplace_back(animator);
}

// Only cleared here: AfterUpdate may be walking the list (a listener disabling an animator).
void AnimationSystem::Remove(Animator* animator) {
    for (Ref<Animator>& a : animators_)
        if (a == animator) a = nullptr;
}

void AnimationSystem::Animate(Animator& animator, float dt) {
    Animator::State& s = AnimatorAccess::Of(animator);
    if (!s.controller || s.controller->states.empty()) return;
    s.Step(dt * animator.speed);
    if (!s.bound) {
        s.rig.Bind(animator.transform());
        s.bound = true;
    }
    // A figure that did not bind gets no pose, yet its states still step and its listeners are
    // still called.
    if (s.rig.bound() && s.current.state >= 0) {
        BodyPose pose = PoseOf(s, s.current);
        // In a 0.2 s fade the weight is 0 on entry, so the old pose shows, and 0.25 once 0.05 s
        // have passed.
        if (s.fading()) pose = BodyPose::Lerp(PoseOf(s, s.previous), pose, s.fadeTime / s.fadeDuration);
        s.rig.Apply(pose);
    }
    // Weights hold for one frame: those set before this point are lost, so a listener must set
    // them again on each call.
    for (auto& goal : s.goals) goal.positionWeight = goal.rotationWeight = 0.0f;
    CallComponent(&animator, "OnAnimatorIK", [&] { animator.onAnimatorIK.Invoke(0); });
    if (s.rig.bound()) SolveLimbs(s);
}

void AnimationSystem::AfterUpdate() {
    const float dt = Time::deltaTime();
    // By index: a listener may enable (append) or disable (clear) animators on the way.
    for (std::size_t i = 0; i < animators_.size(); ++i)
        if (Animator* animator = animators_[i].get(); animator && animator->isActiveAndEnabled()) Animate(*animator, dt);
    // Erasing shifts the indices, so cleared entries wait until the walk is over.
    std::erase_if(animators_, [](const Ref<Animator>& a) { return a.get() == nullptr; });
}

}  // namespace kv
