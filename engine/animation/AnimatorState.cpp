/*
 * Runs the state machine behind one animator. Step moves the playing state, and the outgoing one
 * during a fade, forward in time, then takes at most one transition: Holds tests it, Take uses up
 * its triggers and Enter switches the state. Sync must have set the controller first, since states
 * and parameters are kept as indices into it.
 */
#include "engine/animation/AnimatorState.h"

#include "engine/animation/FigureMotions.h"

#include <algorithm>

namespace kv {

void Animator::State::Sync(const std::shared_ptr<const AnimatorController>& c) {
    // Compared by pointer: assigning the same controller again keeps the values and the playback.
    if (c == controller) return;
    controller = c;
    floats.assign(c ? c->parameters.size() : 0, 0.0f);
    bools.assign(floats.size(), false);
    for (std::size_t i = 0; c && i < c->parameters.size(); ++i) {
        floats[i] = c->parameters[i].defaultFloat;
        bools[i] = c->parameters[i].type == AnimatorParameterType::Bool && c->parameters[i].defaultBool;
    }
    // Old indices mean nothing in the new controller; the next Step enters its default state.
    current = previous = {};
    fadeTime = fadeDuration = 0.0f;
    if (!c) return;
    auto check = [&](const AnimatorTransition& t) {
        if (FindState(t.to) < 0 && FirstWarning(t.to))
            Log::Warning("[Animator] controller '{}': a transition goes to '{}', which is no state of it", c->name, t.to);
    };
    for (const AnimatorTransition& t : c->anyStateTransitions) check(t);
    for (const AnimatorState& s : c->states)
        for (const AnimatorTransition& t : s.transitions) check(t);
}

int Animator::State::FindParameter(std::string_view name) const {
    if (!controller) return -1;
    const auto& ps = controller->parameters;
    for (std::size_t i = 0; i < ps.size(); ++i)
        if (ps[i].name == name) return static_cast<int>(i);
    return -1;
}

int Animator::State::FindState(std::string_view name) const {
    if (!controller) return -1;
    const auto& ss = controller->states;
    for (std::size_t i = 0; i < ss.size(); ++i)
        if (ss[i].name == name) return static_cast<int>(i);
    return -1;
}

float Animator::State::FloatOr(std::string_view name, float fallback) const {
    int i = FindParameter(name);
    return i >= 0 && controller->parameters[static_cast<std::size_t>(i)].type == AnimatorParameterType::Float
               ? floats[static_cast<std::size_t>(i)]
               : fallback;
}

bool Animator::State::FirstWarning(std::string_view name) {
    if (std::find(warned.begin(), warned.end(), name) != warned.end()) return false;
    warned.emplace_back(name);
    return true;
}

void Animator::State::Enter(int state, float fade) {
    // Entering C halfway through a fade from A to B drops A and fades from B alone. With nothing
    // playing yet there is nothing to fade from, so the switch is immediate.
    if (fade > 0.0f && current.state >= 0) {
        previous = current;
        fadeTime = 0.0f;
        fadeDuration = fade;
    } else {
        previous = {};
        fadeTime = fadeDuration = 0.0f;
    }
    current = {state, 0.0f, 0.0f};
}

void Animator::State::Advance(Playback& p, float dt) const {
    if (p.state < 0) return;
    const AnimatorState& s = controller->states[static_cast<std::size_t>(p.state)];
    const float step = dt * s.speed;
    p.time += step;
    p.cycle += step * MotionRate(s, *this);
    // Only the cycle stops at 1; time runs on, which keeps the end-of-state test in Holds true.
    if (!s.loop) p.cycle = std::min(p.cycle, 1.0f);
}

bool Animator::State::Holds(const AnimatorTransition& t, const Playback& p) const {
    // Without conditions the transition waits for the end of the state. Time includes the state's
    // speed: length 0.5 at speed 2 ends after 0.25 s of dt.
    if (t.conditions.empty()) {
        const AnimatorState& s = controller->states[static_cast<std::size_t>(p.state)];
        // A pass of whole frames ends on its last frame, whatever the float sum of their times.
        return p.time >= s.length - 1e-4f;
    }
    for (const AnimatorCondition& c : t.conditions) {
        int i = FindParameter(c.parameter);
        if (i < 0) return false;
        const auto idx = static_cast<std::size_t>(i);
        const bool isFloat = controller->parameters[idx].type == AnimatorParameterType::Float;
        // A true bool counts as 1, so Greater with a threshold of 0.5 holds for it just as If
        // does.
        const float value = isFloat ? floats[idx] : (bools[idx] ? 1.0f : 0.0f);
        bool ok = false;
        switch (c.mode) {
            case AnimatorCondition::Mode::If: ok = value != 0.0f; break;
            case AnimatorCondition::Mode::IfNot: ok = value == 0.0f; break;
            case AnimatorCondition::Mode::Greater: ok = value > c.threshold; break;
            case AnimatorCondition::Mode::Less: ok = value < c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::State::Take(const AnimatorTransition& t) {
    // Only triggers named by this transition are used up; others stay set for a later one.
    for (const AnimatorCondition& c : t.conditions) {
        int i = FindParameter(c.parameter);
        if (i >= 0 && controller->parameters[static_cast<std::size_t>(i)].type == AnimatorParameterType::Trigger)
            bools[static_cast<std::size_t>(i)] = false;
    }
    Enter(FindState(t.to), t.duration);
}

void Animator::State::Step(float dt) {
    if (!controller || controller->states.empty()) return;
    if (current.state < 0) {
        int start = FindState(controller->defaultState);
        // An unknown default falls back to the first state. This step adds no time, but
        // transitions are still tested.
        Enter(start >= 0 ? start : 0, 0.0f);
    } else {
        Advance(current, dt);
    }
    if (fading()) {
        Advance(previous, dt);
        fadeTime += dt;
        if (!fading()) previous = {};
    }
    // These are tried before the state's own transitions and win when both hold. Skipping the
    // current state keeps a lasting condition from restarting it every step.
    for (const AnimatorTransition& t : controller->anyStateTransitions) {
        int to = FindState(t.to);
        if (to >= 0 && to != current.state && Holds(t, current)) return Take(t);
    }
    // Unlike the ones above, these may lead back to the current state and so restart it.
    for (const AnimatorTransition& t : controller->states[static_cast<std::size_t>(current.state)].transitions)
        if (FindState(t.to) >= 0 && Holds(t, current)) return Take(t);
}

}  // namespace kv
