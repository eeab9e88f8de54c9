/*
 * Assembles one state graph for the drivers on first request, then hands the same const object to
 * every caller. "Locomotion" is the hub: "Jump", "Seated" and the dances all lead back to it,
 * while jumping and sitting can be entered from any state. No transition leads into a dance, so a
 * dance starts only when it is played by name.
 */
#include "content/characters/DriverAnimator.h"

#include <string>

namespace kv {

namespace {

using Mode = AnimatorCondition::Mode;

AnimatorController Build() {
    AnimatorController c;
    c.name = "DriverAnimator";
    c.parameters = {{"speed", AnimatorParameterType::Float},
                    {"steer", AnimatorParameterType::Float},
                    {"jump", AnimatorParameterType::Bool},
                    {"DriveBike", AnimatorParameterType::Bool}};
    c.defaultState = "Locomotion";

    AnimatorState locomotion{"Locomotion", "Locomotion", true, 1.0f, 1.0f, {}};
    AnimatorState jump{"Jump", "Jump", false, 0.8f, 1.0f, {}};
    jump.transitions = {{"Locomotion", {}, 0.2f}};
    AnimatorState seated{"Seated", "Seated", true, 4.0f, 1.0f, {}};
    seated.transitions = {{"Locomotion", {{Mode::IfNot, "DriveBike"}}, 0.25f}};
    c.states = {locomotion, jump, seated};

    // Moving the stick either way ends an emote at once.
    const std::vector<AnimatorTransition> interrupted = {{"Locomotion", {{Mode::Greater, "speed", 0.1f}}, 0.2f},
                                                         {"Locomotion", {{Mode::Less, "speed", -0.1f}}, 0.2f},
                                                         {"Locomotion", {{Mode::Greater, "steer", 0.1f}}, 0.2f},
                                                         {"Locomotion", {{Mode::Less, "steer", -0.1f}}, 0.2f},
                                                         {"Locomotion", {}, 0.3f}};
    // Raising kDriverDances without adding a length here would still compile and give the new
    // dance a length of 0.
    constexpr float kLengths[kDriverDances] = {4.0f, 4.0f, 3.0f, 4.0f};
    for (int n = 1; n <= kDriverDances; ++n) {
        AnimatorState dance{"Dance " + std::to_string(n), "Dance" + std::to_string(n), false, kLengths[n - 1], 1.0f, {}};
        // The movement thresholds stand ahead of the unconditional entry: a speed of 0.05 meets
        // none of them, -0.2 meets the second.
        dance.transitions = interrupted;
        c.states.push_back(std::move(dance));
    }

    // "Jump" also asks for DriveBike to be off, so a rider with both bools set matches only
    // "Seated".
    c.anyStateTransitions = {{"Jump", {{Mode::If, "jump"}, {Mode::IfNot, "DriveBike"}}, 0.1f},
                             {"Seated", {{Mode::If, "DriveBike"}}, 0.25f}};
    return c;
}

}  // namespace

std::shared_ptr<const AnimatorController> DriverAnimatorController() {
    static const auto controller = std::make_shared<const AnimatorController>(Build());
    return controller;
}

}  // namespace kv
