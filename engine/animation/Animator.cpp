/*
 * Holds what game code tells an animator, its parameters, chosen state and limb goals, and answers
 * questions about them. Nothing moves here: an enabled animator joins AnimationSystem, which steps
 * it once a frame from these stored values. The calls that touch the state reach it through
 * AnimatorAccess::Of, often by way of Parameter or GoalOf, which creates it on first use and
 * brings it in line with the current controller. Names that do not fit the controller lead to a
 * warning and a neutral result rather than a failure.
 */
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimatorState.h"

#include <cmath>

namespace kv {

namespace {

// With no default case the compiler can point out a newly added type; the "?" after the switch
// covers values outside the enum.
std::string_view TypeNameOf(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "Float";
        case AnimatorParameterType::Bool: return "Bool";
        case AnimatorParameterType::Trigger: return "Trigger";
    }
    return "?";
}

/// The parameter `name` of type `want`, or -1 after a warning (once per name).
int Parameter(Animator& a, std::string_view name, AnimatorParameterType want) {
    // Also makes sure `state_` exists, which is why callers may use it directly once they have an
    // index of 0 or more.
    Animator::State& s = AnimatorAccess::Of(a);
    int i = s.FindParameter(name);
    if (i < 0) {
        if (s.FirstWarning(name))
            Log::Warning("[Animator] {}: no parameter '{}' in controller '{}'", a.gameObject()->Path(), name,
                         s.controller ? s.controller->name : std::string("(none)"));
        return -1;
    }
    // Relies on an index being found only when there is a controller.
    AnimatorParameterType type = s.controller->parameters[static_cast<std::size_t>(i)].type;
    if (type != want) {
        if (s.FirstWarning(name))
            Log::Warning("[Animator] {}: parameter '{}' is a {}, not a {}", a.gameObject()->Path(), name,
                         TypeNameOf(type), TypeNameOf(want));
        return -1;
    }
    return i;
}

// The enum's value is the index into `goals`, so the two have to be kept in step.
Animator::State::Goal& GoalOf(Animator& a, AvatarIKGoal goal) {
    return AnimatorAccess::Of(a).goals[static_cast<std::size_t>(goal)];
}

}  // namespace

Animator::State& AnimatorAccess::Of(Animator& a) {
    if (!a.state_) a.state_ = std::make_shared<Animator::State>();
    // Done on each access, so a controller swapped by plain assignment is noticed before any index
    // into its lists is used.
    a.state_->Sync(a.controller);
    return *a.state_;
}

void Animator::SetFloat(std::string_view name, float value) {
    // A NaN makes every ordered comparison false, so it is kept out and the previous value stands.
    if (!std::isfinite(value)) {
        Log::Warning("[Animator] {}: {} for '{}' refused", gameObject()->Path(), value, name);
        return;
    }
    if (int i = Parameter(*this, name, AnimatorParameterType::Float); i >= 0) state_->floats[static_cast<std::size_t>(i)] = value;
}

float Animator::GetFloat(std::string_view name) const {
    // Reading may still create or sync the state and note a warning, hence the cast. An unknown
    // parameter reads as 0.
    auto& self = const_cast<Animator&>(*this);
    int i = Parameter(self, name, AnimatorParameterType::Float);
    return i >= 0 ? state_->floats[static_cast<std::size_t>(i)] : 0.0f;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Parameter(*this, name, AnimatorParameterType::Bool); i >= 0) state_->bools[static_cast<std::size_t>(i)] = value;
}

bool Animator::GetBool(std::string_view name) const {
    auto& self = const_cast<Animator&>(*this);
    int i = Parameter(self, name, AnimatorParameterType::Bool);
    return i >= 0 && state_->bools[static_cast<std::size_t>(i)];
}

// Triggers live in the same array as the bools, under their own index. Raising one twice before it
// is lowered counts once.
void Animator::SetTrigger(std::string_view name) {
    if (int i = Parameter(*this, name, AnimatorParameterType::Trigger); i >= 0) state_->bools[static_cast<std::size_t>(i)] = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (int i = Parameter(*this, name, AnimatorParameterType::Trigger); i >= 0) state_->bools[static_cast<std::size_t>(i)] = false;
}

void Animator::Play(std::string_view stateName, int layer) {
    State& s = AnimatorAccess::Of(*this);
    // Only layer 0 exists; a request for another is treated like an unknown state.
    int i = layer == 0 ? s.FindState(stateName) : -1;
    if (i < 0) {
        if (s.FirstWarning(stateName))
            Log::Warning("[Animator] {}: no state '{}' on layer {}", gameObject()->Path(), stateName, layer);
        return;
    }
    s.Enter(i, 0.0f);
}

bool Animator::HasState(std::string_view stateName, int layer) const {
    // Unlike Play, asks without logging, so it can be used to test a name first.
    return layer == 0 && AnimatorAccess::Of(const_cast<Animator&>(*this)).FindState(stateName) >= 0;
}

std::string_view Animator::GetCurrentStateName(int layer) const {
    const State& s = AnimatorAccess::Of(const_cast<Animator&>(*this));
    // A negative index means no state has been entered yet. The returned view borrows the
    // controller's own text, so copy it to keep it.
    if (layer != 0 || s.current.state < 0) return {};
    return s.controller->states[static_cast<std::size_t>(s.current.state)].name;
}

float Animator::GetCurrentStateTime(int layer) const {
    const State& s = AnimatorAccess::Of(const_cast<Animator&>(*this));
    // 0 means either a state just entered or none at all; the state's name tells them apart.
    return layer == 0 && s.current.state >= 0 ? s.current.time : 0.0f;
}

// Only clears the mark; the figure is not bound again within this call.
void Animator::Rebind() { AnimatorAccess::Of(*this).bound = false; }

void Animator::SetIKPosition(AvatarIKGoal goal, Vector3 worldPosition) {
    // A goal with a NaN or infinite coordinate is dropped and the last good one stays.
    if (std::isfinite(worldPosition.x) && std::isfinite(worldPosition.y) && std::isfinite(worldPosition.z))
        GoalOf(*this, goal).position = worldPosition;
}
void Animator::SetIKRotation(AvatarIKGoal goal, Quaternion worldRotation) { GoalOf(*this, goal).rotation = worldRotation; }
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    // Weights outside 0 to 1 are cut to the nearest end: 1.5 is stored as 1.
    GoalOf(*this, goal).positionWeight = Mathf::Clamp01(weight);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    GoalOf(*this, goal).rotationWeight = Mathf::Clamp01(weight);
}

void Animator::OnEnable() { AnimationSystem::Of(Engine::Current()).Add(this); }
void Animator::OnDisable() {
    // Disabling can also happen while the engine is being torn down, when there is no system left
    // to leave.
    if (Engine::Exists()) AnimationSystem::Of(Engine::Current()).Remove(this);
}

void Animator::Inspect(Inspector& inspector) {
    State& s = AnimatorAccess::Of(*this);
    inspector.Field("controller", s.controller ? std::string_view(s.controller->name) : std::string_view());
    inspector.Field("state", GetCurrentStateName());
    inspector.Field("stateTime", GetCurrentStateTime());
    InspectFields(inspector, *this, inspected);
    inspector.Field("figureBound", s.rig.bound());
    inspector.BeginObject("parameters");
    // The test for a controller sits in the loop condition, so without one the object is written
    // empty.
    for (std::size_t i = 0; s.controller && i < s.controller->parameters.size(); ++i) {
        const AnimatorParameter& p = s.controller->parameters[i];
        if (p.type == AnimatorParameterType::Float) inspector.Field(p.name, s.floats[i]);
        else inspector.Field(p.name, static_cast<bool>(s.bools[i]));
    }
    inspector.EndObject();
    inspector.Op("Play", [this](std::span<const std::string> args, std::string& error) {
        if (args.size() != 1) return (error = "expected a state name", false);
        // Checked here so that a wrong name goes back to the caller as an error; Play itself would
        // only log it.
        if (!HasState(args[0])) return (error = "no state '" + args[0] + "'", false);
        Play(args[0]);
        return true;
    });
    auto setter = [this](AnimatorParameterType type) {
        // Captures by value because `type` is gone when the outer function returns, while the
        // operation is kept for later. It also holds `this`, so it must not be run after the
        // animator is destroyed.
        return [this, type](std::span<const std::string> args, std::string& error) {
            if (args.size() != (type == AnimatorParameterType::Trigger ? 1u : 2u))
                return (error = "expected a parameter name" + std::string(type == AnimatorParameterType::Trigger ? "" : " and a value"), false);
            // Triggers are handled first as they have no second argument to parse. For the others
            // the value is read as a number, and for a bool anything but 0 counts as true, so 0.5
            // does too.
            if (type == AnimatorParameterType::Trigger) SetTrigger(args[0]);
            else if (float v = 0; !ParseArg(args[1], v)) return (error = "bad value", false);
            else if (type == AnimatorParameterType::Float) SetFloat(args[0], v);
            else SetBool(args[0], v != 0.0f);
            return true;
        };
    };
    inspector.Op("SetFloat", setter(AnimatorParameterType::Float));
    inspector.Op("SetBool", setter(AnimatorParameterType::Bool));
    inspector.Op("SetTrigger", setter(AnimatorParameterType::Trigger));
}

}  // namespace kv
