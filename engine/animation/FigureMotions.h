#pragma once
// The procedural motions of our jointed figures, by the name a state gives as its motion:
// "Locomotion" (idle, walk and run blended by the float "speed", the body turned into a curve by
// "steer"), "Idle", "Walk", "Run", "Jump", "Seated" (the driver's pose at the wheel) and the
// emotes "Dance1" .. "Dance4". All are in place: the figure's root never moves.
#include "engine/animation/AnimatorState.h"
#include "engine/animation/FigureRig.h"

namespace kv {

/// The hips' height above the figure's origin standing and seated (the figures' proportions).
inline constexpr float kStandingHipHeight = 0.95f;
inline constexpr float kSeatedHipHeight = 0.08f;

/// Passes per second of a state's motion (Locomotion quickens with "speed" and runs backwards
/// when it is negative; the others make one pass per `length`).
float MotionRate(const AnimatorState& state, const Animator::State& values);
/// The pose `cycle` passes into the state's motion; an unknown motion stands still.
BodyPose EvaluateMotion(const AnimatorState& state, float cycle, const Animator::State& values);

}  // namespace kv
