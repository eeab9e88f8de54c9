/*
 * Turns a state's motion name and its count of passes into a full body pose, using sines rather
 * than recorded animation. MotionRate says how fast the count should grow, and EvaluateMotion
 * turns the count into a phase from 0 to 1, or into beats for the dances, and calls the matching
 * pose function. Most of these start from Standing and overwrite or add to single joint angles, so
 * the order of writes within them matters. Nothing is kept between calls: the same state, cycle
 * and parameter values give the same pose.
 */
#include "engine/animation/FigureMotions.h"

#include <cmath>

namespace kv {

namespace {

using J = FigureJoint;
constexpr float kTau = 6.2831853f;

enum class Motion { Locomotion, Idle, Walk, Run, Jump, Seated, Dance1, Dance2, Dance3, Dance4, Unknown };

// The match is exact and case-sensitive; a name outside the table becomes Unknown, which
// EvaluateMotion poses as Standing.
Motion MotionOf(std::string_view name) {
    static constexpr std::pair<std::string_view, Motion> kMotions[] = {
        {"Locomotion", Motion::Locomotion}, {"Idle", Motion::Idle},     {"Walk", Motion::Walk},
        {"Run", Motion::Run},               {"Jump", Motion::Jump},     {"Seated", Motion::Seated},
        {"Dance1", Motion::Dance1},         {"Dance2", Motion::Dance2}, {"Dance3", Motion::Dance3},
        {"Dance4", Motion::Dance4}};
    for (auto [n, m] : kMotions)
        if (n == name) return m;
    return Motion::Unknown;
}

float Fraction(float cycle) { return cycle - std::floor(cycle); }

BodyPose Standing() {
    BodyPose p;
    p.hips = {0, kStandingHipHeight, 0};
    p[J::UpperArmL] = {0, 0, -6};
    p[J::UpperArmR] = {0, 0, 6};
    p[J::LowerArmL] = p[J::LowerArmR] = {-8, 0, 0};
    return p;
}

// Uses whole sine waves of the phase, so the pose at 1 equals the pose at 0 and a looping state
// shows no jump.
BodyPose Idle(float phase) {
    BodyPose p = Standing();
    const float breath = std::sin(kTau * phase);
    p[J::Spine].x = 1.5f * breath;
    p[J::Head] = {-1.0f * breath, 4.0f * std::cos(kTau * phase), 0};
    // Added to Standing's 6 degrees with opposite signs, so both arms open together, to 7.5
    // degrees at full breath.
    p[J::UpperArmL].z -= 1.5f * breath;
    p[J::UpperArmR].z += 1.5f * breath;
    return p;
}

/// A stride: legs and arms swing against each other, the knee bends as its leg swings forward.
BodyPose Stride(float phase, float legSwing, float knee, float armSwing, float elbow, float lean, float bob) {
    BodyPose p = Standing();
    const float s = std::sin(kTau * phase), c = std::cos(kTau * phase);
    // A negative x angle brings a thigh forward, as in Seated. The left thigh therefore moves
    // forward while the cosine is positive, which is when its knee gets the extra bend; the right
    // leg does the same half a pass later.
    p[J::UpperLegL].x = -legSwing * s;
    p[J::UpperLegR].x = legSwing * s;
    p[J::LowerLegL].x = knee * std::max(0.0f, c) + 5.0f;
    p[J::LowerLegR].x = knee * std::max(0.0f, -c) + 5.0f;
    p[J::FootL].x = -10.0f * std::max(0.0f, c);
    p[J::FootR].x = -10.0f * std::max(0.0f, -c);
    p[J::UpperArmL].x = armSwing * s;
    p[J::UpperArmR].x = -armSwing * s;
    p[J::LowerArmL].x = p[J::LowerArmR].x = -elbow;
    p[J::Spine] = {lean, 5.0f * s, 0};
    // This is the turn of the hips joint, opposite to the spine's, whereas p.hips further down is
    // the position of the hips.
    p[J::Hips].y = -5.0f * s;
    p[J::Head].x = -0.5f * lean;
    // The doubled frequency dips the hips twice a pass, once per step: no drop at phase 0 and 0.5,
    // the full bob at 0.25 and 0.75, where the legs are furthest apart.
    p.hips.y += bob * (std::cos(2.0f * kTau * phase) - 1.0f) * 0.5f;
    return p;
}

BodyPose Walk(float phase) { return Stride(phase, 25, 35, 20, 15, 3, 0.03f); }
BodyPose Run(float phase) { return Stride(phase, 45, 70, 40, 80, 12, 0.06f); }

// Only the size of speed picks the blend: 0.25 is halfway from Idle to Walk, 0.75 halfway from
// Walk to Run. The sign acts through MotionRate, which makes the cycle run backwards. Both poses
// of a blend share one phase, so their legs stay in step.
BodyPose Locomotion(float phase, float speed, float steer) {
    const float m = Mathf::Clamp01(std::fabs(speed));
    BodyPose p = m < 0.5f ? BodyPose::Lerp(Idle(phase), Walk(phase), m / 0.5f)
                          : BodyPose::Lerp(Walk(phase), Run(phase), (m - 0.5f) / 0.5f);
    steer = Mathf::Clamp(steer, -1.0f, 1.0f);
    // Added after the blend, so the stride's own sway of the spine is kept.
    p[J::Spine].y += 12.0f * steer;
    p[J::Spine].z -= 4.0f * steer;
    p[J::Head].y += 18.0f * steer;
    return p;
}

BodyPose Jump(float t) {
    BodyPose p = Standing();
    // Half a sine wave: 0 at take-off, 1 at t = 0.5 and back to 0 at landing, so the limbs leave
    // from and return to their standing angles.
    const float tuck = std::sin(kTau * 0.5f * Mathf::Clamp01(t));
    p[J::UpperLegL].x = p[J::UpperLegR].x = -50.0f * tuck;
    p[J::LowerLegL].x = p[J::LowerLegR].x = 80.0f * tuck;
    p[J::UpperArmL] = {-140.0f * tuck, 0, -6.0f - 20.0f * tuck};
    p[J::UpperArmR] = {-140.0f * tuck, 0, 6.0f + 20.0f * tuck};
    p[J::Spine].x = 8.0f * tuck;
    return p;
}

// Built from an all-zero pose, not from Standing. The shin's 90 degrees cancel the thigh's -90,
// leaving the thighs level and the shins upright.
BodyPose Seated(float phase) {
    BodyPose p;
    p.hips = {0, kSeatedHipHeight, 0};
    p[J::UpperLegL] = p[J::UpperLegR] = {-90, 0, 0};
    p[J::LowerLegL] = p[J::LowerLegR] = {90, 0, 0};
    p[J::UpperArmL] = p[J::UpperArmR] = {-50, 0, 0};
    p[J::LowerArmL] = p[J::LowerArmR] = {-30, 0, 0};
    p[J::Spine].x = -4.0f + 0.8f * std::sin(kTau * phase);
    return p;
}

/// Knees that bounce on every beat, the hips dropping with them.
void Bounce(BodyPose& p, float beat, float depth) {
    // The absolute value gives one bounce per beat, deepest at the half beat. The knee bends twice
    // as far as the thigh lifts, so the shin slants back as much as the thigh slants forward:
    // depth 0.6 gives -15 and 30 degrees.
    const float b = std::fabs(std::sin(kTau * 0.5f * beat));
    p[J::UpperLegL].x = p[J::UpperLegR].x = -depth * 25.0f * b;
    p[J::LowerLegL].x = p[J::LowerLegR].x = depth * 50.0f * b;
    p.hips.y -= depth * 0.08f * b;
}

// Arms up, waving from side to side with the hips.
BodyPose Dance1(float beat) {
    BodyPose p = Standing();
    const float s = std::sin(kTau * 0.5f * beat);
    p[J::UpperArmL] = {-160.0f + 15.0f * s, 0, -20.0f + 15.0f * s};
    p[J::UpperArmR] = {-160.0f - 15.0f * s, 0, 20.0f + 15.0f * s};
    p[J::LowerArmL].x = p[J::LowerArmR].x = -20.0f;
    p[J::Hips].z = 8.0f * s;
    p[J::Spine].z = -10.0f * s;
    p[J::Head].z = 6.0f * s;
    Bounce(p, beat, 0.6f);
    return p;
}

// Pointing up and down across the body, the other hand on the hip.
BodyPose Dance2(float beat) {
    BodyPose p = Standing();
    // A quarter of a turn per beat, so one swing up and down takes four beats, against two in the
    // other dances.
    const float s = std::sin(kTau * 0.25f * beat);
    p[J::UpperArmR] = {-90.0f - 60.0f * s, 0, 30.0f};
    p[J::LowerArmR].x = -5.0f;
    p[J::UpperArmL] = {10, 0, -35};
    p[J::LowerArmL] = {-100, 0, 0};
    p[J::Hips].y = 10.0f * s;
    p[J::Spine].z = -6.0f * s;
    p[J::Head] = {-10.0f * s, 15.0f * s, 0};
    Bounce(p, beat, 0.4f);
    return p;
}

// Arms out, the torso twisting hard against the hips.
BodyPose Dance3(float beat) {
    BodyPose p = Standing();
    const float s = std::sin(kTau * 0.5f * beat);
    p[J::UpperArmL] = {0, 0, -80};
    p[J::UpperArmR] = {0, 0, 80};
    p[J::LowerArmL] = {0, 30.0f * s, 0};
    p[J::LowerArmR] = {0, 30.0f * s, 0};
    p[J::Spine].y = 35.0f * s;
    p[J::Hips].y = -15.0f * s;
    p[J::Head].y = -20.0f * s;
    Bounce(p, beat, 0.8f);
    return p;
}

// Kicks, one leg and then the other, arms pumping.
BodyPose Dance4(float beat) {
    BodyPose p = Standing();
    const float s = std::sin(kTau * 0.5f * beat);
    // At most one of the two is above zero, so the legs take turns and their sum is the strength
    // of the present kick. Each arm follows the opposite leg. Bounce is not used here, as it would
    // overwrite the leg angles.
    const float left = std::max(0.0f, s), right = std::max(0.0f, -s);
    p[J::UpperLegL].x = -60.0f * left;
    p[J::UpperLegR].x = -60.0f * right;
    p[J::LowerLegL].x = 20.0f * left;
    p[J::LowerLegR].x = 20.0f * right;
    p[J::UpperArmL] = {-40.0f - 40.0f * right, 0, -10};
    p[J::UpperArmR] = {-40.0f - 40.0f * left, 0, 10};
    p[J::LowerArmL].x = p[J::LowerArmR].x = -90.0f;
    p[J::Spine].x = -6.0f * (left + right);
    p.hips.y += 0.03f * (left + right);
    return p;
}

}  // namespace

// For Locomotion the breakpoints match those of the pose blend: speed 0.25 gives 0.65 passes a
// second, 0.75 gives 1.25 and -1 gives -1.5.
float MotionRate(const AnimatorState& state, const Animator::State& values) {
    if (MotionOf(state.motion) == Motion::Locomotion) {
        // Idle breathes slowly; a walk makes one stride a second, a run 1.5.
        const float speed = Mathf::Clamp(values.FloatOr("speed", 0.0f), -1.0f, 1.0f);
        const float m = std::fabs(speed);
        const float rate = m < 0.5f ? Mathf::Lerp(0.3f, 1.0f, m / 0.5f) : Mathf::Lerp(1.0f, 1.5f, (m - 0.5f) / 0.5f);
        return speed < 0.0f ? -rate : rate;
    }
    // A state without a positive length gets rate 0, which avoids the division and holds its
    // motion still.
    return state.length > 0.0f ? 1.0f / state.length : 0.0f;
}

BodyPose EvaluateMotion(const AnimatorState& state, float cycle, const Animator::State& values) {
    // A state that does not loop stays at its last pose once the cycle passes 1.
    const float phase = state.loop ? Fraction(cycle) : Mathf::Clamp01(cycle);
    // Emotes dance to two beats a second, however long a pass is.
    const float beat = phase * std::max(1.0f, std::round(state.length * 2.0f));
    switch (MotionOf(state.motion)) {
        case Motion::Locomotion:
            // Takes the fraction whatever the state's loop flag says, since its cycle may be
            // negative or grow without end.
            return Locomotion(Fraction(cycle), values.FloatOr("speed", 0.0f), values.FloatOr("steer", 0.0f));
        case Motion::Idle: return Idle(phase);
        case Motion::Walk: return Walk(phase);
        case Motion::Run: return Run(phase);
        case Motion::Jump: return Jump(phase);
        case Motion::Seated: return Seated(phase);
        case Motion::Dance1: return Dance1(beat);
        case Motion::Dance2: return Dance2(beat);
        case Motion::Dance3: return Dance3(beat);
        case Motion::Dance4: return Dance4(beat);
        case Motion::Unknown: break;
    }
    return Standing();
}

}  // namespace kv
