#pragma once
// Animation as the game logic sees it: an animator with float, bool and trigger parameters and
// named states, root motion, and inverse-kinematics goals for the hands and feet. What a state
// looks like (which joints turn, how far) belongs to the engine's animation layer; the game only
// names states and sets parameters, as it does with any animator.
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class AnimatorParameterType { Float, Bool, Trigger };

/// The hands and feet an animator can pin to a goal.
enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    bool defaultBool = false;
};

/// One condition of a transition: a bool or trigger that is set, or a float above or below a
/// threshold.
struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less };
    Mode mode = Mode::If;
    std::string parameter;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    std::string to;                            ///< the state entered
    std::vector<AnimatorCondition> conditions; ///< all must hold; none = at the end of a pass
    float duration = 0.15f;                    ///< cross-fade, seconds
};

struct AnimatorState {
    std::string name;    ///< what Play and GetCurrentStateName use ("Jump", "Dance 2", ...)
    std::string motion;  ///< the engine's motion it plays (a procedural motion of a jointed figure)
    bool loop = true;
    float length = 1.0f; ///< seconds of one pass
    float speed = 1.0f;
    std::vector<AnimatorTransition> transitions;
};

/// Parameters and the states of the first layer; shared by every animator that plays it.
struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::string defaultState;
    /// Transitions taken from whatever state is playing.
    std::vector<AnimatorTransition> anyStateTransitions;
};

/// Plays a controller on the jointed figure under its object. Unknown parameter or state names
/// are refused with a warning (once per name) and change nothing.
///
/// Each frame, after the frame's updates (docs/FrameOrder.md), an enabled animator advances its
/// state, takes the first transition whose conditions hold (those from any state first; a
/// trigger is used up by the transition that fires on it), poses the figure, raises
/// onAnimatorIK and bends the limbs towards their goals. The state entered by a transition is
/// the current state at once, while the one left fades out over the transition's duration.
/// The motions are in place: the figure's own object is never moved, whatever applyRootMotion
/// says (the character's body moves it).
class Animator : public Component {
public:
    std::shared_ptr<const AnimatorController> controller;
    bool applyRootMotion = false;
    float speed = 1.0f;  ///< playback rate of every state

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    /// Enters the state at once (its start), on `layer` (only 0 exists).
    void Play(std::string_view stateName, int layer = 0);
    bool HasState(std::string_view stateName, int layer = 0) const;
    /// The state playing on `layer`; empty before the first frame or without a controller.
    std::string_view GetCurrentStateName(int layer = 0) const;
    /// Seconds since the playing state was entered.
    float GetCurrentStateTime(int layer = 0) const;

    /// Looks for the figure's joints again (after a new model was put under the object).
    void Rebind();

    // Inverse kinematics: set inside onAnimatorIK; a weight of 0 leaves the limb as animated.
    // The weights go back to 0 every frame before onAnimatorIK, so a goal holds only while its
    // listener keeps setting it.
    void SetIKPosition(AvatarIKGoal goal, Vector3 worldPosition);
    void SetIKRotation(AvatarIKGoal goal, Quaternion worldRotation);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);  ///< 0..1
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);  ///< 0..1

    /// Raised for each layer every frame after the pose and before the limbs are solved.
    Event<int> onAnimatorIK;

    void OnEnable() override;
    void OnDisable() override;
    void Inspect(Inspector& inspector) override;

    struct State;  ///< what the engine's animation layer keeps per animator

private:
    friend struct AnimatorAccess;
    std::shared_ptr<State> state_;

    static constexpr auto inspected = InspectList(
        InspectField("applyRootMotion", &Animator::applyRootMotion),
        InspectField("speed", &Animator::speed));
};

}  // namespace kv
