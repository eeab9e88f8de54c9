#pragma once
// The driver on foot: a capsule body with its rotation frozen, walked by the inputs relative to
// the main camera, turned towards its direction of travel, animated from two blend values
// ("speed", "steer"), able to jump from the ground, with footsteps while it walks.
//
// Per physics step the inputs become a move in the camera's frame, the character turns towards
// it, and the body is placed one step further along its walking velocity; a step into a wall or
// a truck is cut short at the obstacle (and slides along it), so the character never passes
// through one. Per frame the walking velocity follows the forward amount and the animator gets
// the blend values.
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"

#include <vector>

namespace kv {

class CharacterController : public Component {
public:
    Ref<Transform> mainCamera;        ///< the main camera, taken when started
    Vector3 camForward;               ///< the camera's forward direction flattened to the ground
    Vector3 m_Move;                   ///< the requested move, world space, length up to 1
    float m_MovingTurnSpeed = 360.0f;      ///< degrees per second per radian of turn, walking ahead
    float m_StationaryTurnSpeed = 180.0f;  ///< degrees per second per radian of turn, standing
    float speed = 4.0f;               ///< walking speed, m/s
    float jumpPower = 3.0f;           ///< upward speed a jump sets, m/s
    Vector3 input;                    ///< x steer, z accel, as last given to the animator
    Vector3 move;                     ///< walking velocity, world space, m/s
    float turn = 0.0f;                ///< extra yaw each frame, degrees
    Ref<Transform> player;            ///< the character's own transform
    Ref<Animator> animator;           ///< the character's animator
    float steer = 0.0f;               ///< sideways input, then the turn angle (radians)
    float accel = 0.0f;               ///< forward input, then the forward amount
    Ref<Rigidbody> rigidbody;         ///< the character's body
    bool jump = false;                ///< jump requested
    bool Grounded = false;            ///< standing on ground
    Vector3 m_GroundNormal = Vector3::up;  ///< the ground's normal below, up when airborne
    Ref<AudioSource> audioSource;     ///< footsteps
    float m_StepInterval = 0.45f;     ///< step-cycle units between footsteps
    std::vector<AudioClipPtr> m_FootstepSounds;  ///< footstep sounds, at least 2
    float m_StepCycle = 0.0f;         ///< footstep accumulator
    float m_NextStep = 0.0f;          ///< where the next footstep falls

    static constexpr float kGroundProbeStart = 0.1f;   ///< m above the feet
    static constexpr float kGroundProbeLength = 0.4f;  ///< m down from there
    static constexpr float kMaxGroundSpeed = 12.0f;    ///< m/s along the ground or up: more than any push gives a person
    static constexpr float kMaxFallSpeed = 55.0f;      ///< m/s down: a falling person's end speed

    /// Turns towards `worldMove` (its length capped at 1) and splits it into the turn angle
    /// (`steer`) and the forward amount (`accel`).
    void Move(Vector3 worldMove);
    /// Casts the ground probe: Grounded, m_GroundNormal and the animator's root motion.
    void CheckGroundStatus();

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void Inspect(Inspector& inspector) override;

private:
    void ProgressStepCycle(float amount);
    void PlayFootStepAudio();
    /// `delta` cut short where the capsule would meet a wall, sliding along it.
    Vector3 ClearStep(Vector3 delta) const;
    /// The distance the capsule can go along `direction` before a wall, up to `distance`.
    float ClearDistance(Vector3 direction, float distance, Vector3& wallNormal) const;
    bool Animated() const;
    /// Cuts a speed no push or fall gives a person (a solver's kick) to what one can reach.
    void ClampSpeed();
    Ref<CapsuleCollider> capsule_;
    bool clamping_ = false;  // the last step was cut: logged once per run of such steps  // the body's shape, which the step sweeps

    static constexpr auto inspected = InspectList(
        InspectField("mainCamera", &CharacterController::mainCamera),
        InspectField("camForward", &CharacterController::camForward),
        InspectField("m_Move", &CharacterController::m_Move),
        InspectField("speed", &CharacterController::speed),
        InspectField("jumpPower", &CharacterController::jumpPower),
        InspectField("input", &CharacterController::input),
        InspectField("move", &CharacterController::move),
        InspectField("turn", &CharacterController::turn),
        InspectField("animator", &CharacterController::animator),
        InspectField("steer", &CharacterController::steer),
        InspectField("accel", &CharacterController::accel),
        InspectField("jump", &CharacterController::jump),
        InspectField("Grounded", &CharacterController::Grounded),
        InspectField("m_GroundNormal", &CharacterController::m_GroundNormal),
        InspectField("m_StepInterval", &CharacterController::m_StepInterval),
        InspectField("m_StepCycle", &CharacterController::m_StepCycle),
        InspectField("m_NextStep", &CharacterController::m_NextStep),
        InspectField("m_MovingTurnSpeed", &CharacterController::m_MovingTurnSpeed),
        InspectField("m_StationaryTurnSpeed", &CharacterController::m_StationaryTurnSpeed),
        InspectField("player", &CharacterController::player),
        InspectField("rigidbody", &CharacterController::rigidbody),
        InspectField("audioSource", &CharacterController::audioSource));
};

}  // namespace kv
