#pragma once
// What the engine keeps per animator: the parameter values of its controller, the state playing
// (and the one fading out), and the figure's joints it poses.
#include "engine/animation/FigureRig.h"
#include "platform/animation.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kv {

struct Animator::State {
    /// One state being played: how long it has run and how many passes of its motion it made.
    struct Playback {
        int state = -1;      ///< index into the controller's states; -1 none
        float time = 0.0f;   ///< seconds since entered, at the state's own speed
        float cycle = 0.0f;  ///< passes of the motion so far (the fraction is where in the pass)
    };
    struct Goal {
        Vector3 position;
        Quaternion rotation = Quaternion::identity;
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
    };

    std::shared_ptr<const AnimatorController> controller;  ///< the one the values belong to
    std::vector<float> floats;  ///< per parameter of the controller
    std::vector<bool> bools;    ///< per parameter (bools and triggers)
    Playback current, previous;
    float fadeTime = 0.0f, fadeDuration = 0.0f;  ///< previous fades out while fadeTime < fadeDuration
    std::vector<std::string> warned;             ///< names already warned about
    FigureRig rig;
    bool bound = false;
    std::array<Goal, 4> goals{};

    /// Starts over with `c`'s defaults when the animator's controller changed.
    void Sync(const std::shared_ptr<const AnimatorController>& c);
    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;
    /// A float parameter's value, or `fallback` without one (no warning: motions ask freely).
    float FloatOr(std::string_view name, float fallback) const;
    /// True the first time `name` is warned about.
    bool FirstWarning(std::string_view name);

    void Enter(int state, float fade);
    /// One frame: advance the playing states, then take the first transition that holds.
    void Step(float dt);
    bool fading() const { return previous.state >= 0 && fadeTime < fadeDuration; }

private:
    void Advance(Playback& p, float dt) const;
    bool Holds(const AnimatorTransition& t, const Playback& p) const;
    void Take(const AnimatorTransition& t);
};

/// The engine's way into an animator's state.
struct AnimatorAccess {
    /// Made on first use, in step with the animator's controller.
    static Animator::State& Of(Animator& a);
};

}  // namespace kv
