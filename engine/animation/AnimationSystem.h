#pragma once
// Plays every enabled animator once a frame, after the frame's updates (docs/FrameOrder.md):
// the state machine steps, the figure takes the pose, onAnimatorIK is raised and the limbs bend
// towards their goals.
#include "engine/core/Engine.h"
#include "platform/animation.h"

#include <vector>

namespace kv {

class AnimationSystem final : public EngineService, public EngineSystem {
public:
    AnimationSystem();
    ~AnimationSystem() override;
    static AnimationSystem& Of(Engine& engine) { return engine.Service<AnimationSystem>(); }

    void Add(Animator* animator);
    void Remove(Animator* animator);
    /// One animator's frame of `dt` seconds (before its own speed).
    static void Animate(Animator& animator, float dt);

    void AfterUpdate() override;

private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace kv
