/*
 * Walks a capsule body from two fields, `steer` and `accel`, that change meaning within a physics
 * step. They arrive as stick values, are combined with the camera's axes into a world move, and
 * Move() then overwrites them with a turn angle and a forward amount. Update() makes the walking
 * velocity from that forward amount, and the next physics step sweeps the capsule along it and
 * places the body. The ground probe runs on both paths, and its result gates jumping and
 * footsteps.
 */
#include "game/character/CharacterController.h"

#include "platform/input.h"
#include "platform/rendering.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
constexpr float kSkin = 0.02f;        // m kept between the capsule and a wall
constexpr float kStepHeight = 0.3f;   // m of kerb the body climbs by itself; the sweep starts above it
constexpr float kSteepestFloor = 0.7f;  // normal's up part: anything steeper is a wall
}  // namespace

void CharacterController::Awake() {
    rigidbody = GetComponent<Rigidbody>();
    // Contacts can then neither tip nor spin the body; its heading changes only where a rotation
    // is set explicitly.
    if (rigidbody) rigidbody->SetConstraints(FreezeRotation);
    audioSource = GetComponent<AudioSource>();
    capsule_ = GetComponent<CapsuleCollider>();
    player = transform();
    if (!animator) animator = GetComponentInChildren<Animator>(true);
}

void CharacterController::Start() {
    // With the cycle still at 0 this is 0 too, so the first walking step on the ground sounds at
    // once.
    m_NextStep = m_StepCycle * 0.5f;
    if (Camera* camera = Camera::main()) mainCamera = camera->transform();
}

bool CharacterController::Animated() const { return animator && animator->controller; }

void CharacterController::Update() {
    // Whatever the last physics step left here: after Move() it is an angle in radians, not a
    // stick value.
    input.x = steer;
    input.z = accel;
    // Walking backwards is a turn about first: the velocity keeps its last value meanwhile.
    if (accel >= 0.0f) move = player->forward() * accel * speed;
    if (Animated()) {
        animator->SetFloat("speed", input.z);
        animator->SetFloat("steer", input.x);
    }
    // The upward speed is replaced, not added to: a body sinking at 1 m/s still leaves at
    // `jumpPower`.
    if ((Input::GetKeyDown(KeyCode::Tab) || jump) && Grounded) {
        if (Animated()) animator->SetBool("jump", true);
        if (rigidbody) {
            Vector3 v = rigidbody->velocity();
            rigidbody->SetVelocity({v.x, jumpPower, v.z});
        }
    }
    // Cleared only after the animator has entered "Jump"; clearing it sooner could cancel the
    // transition that waits for it.
    if (Animated() && animator->GetBool("jump") && animator->GetCurrentStateName() == "Jump")
        animator->SetBool("jump", false);
    if (turn != 0.0f) {
        Quaternion r = player->rotation() * Quaternion::Euler(0, turn, 0);
        if (rigidbody) rigidbody->SetRotation(r);
        else player->SetRotation(r);
    }
    CheckGroundStatus();
}

void CharacterController::FixedUpdate() {
    ClampSpeed();
    if (!mainCamera)
        if (Camera* camera = Camera::main()) mainCamera = camera->transform();
    if (mainCamera) {
        // Flattened and normalized, so a camera looking 45 degrees down still gives a full-length
        // forward. Looking straight down leaves zero, and only the sideways part moves.
        Vector3 f = mainCamera->forward();
        f.y = 0.0f;
        camForward = f.magnitude() > 1e-5f ? f.normalized() : Vector3::zero;
        m_Move = camForward * accel + mainCamera->right() * steer;
    }
    // Overwrites `steer` and `accel`, so the stick values must already be in m_Move.
    Move(m_Move);

    Vector3 step = ClearStep(move * Time::deltaTime());
    if (rigidbody) rigidbody->MovePosition(rigidbody->position() + step);
    else player->SetPosition(player->position() + step);

    // At a forward amount of 1 a footstep falls about every 0.45 s; turning about, the fixed 0.5
    // makes it 0.9 s.
    if (accel > 0.0f) ProgressStepCycle(accel);
    else if (accel < 0.0f) ProgressStepCycle(0.5f);
}

void CharacterController::ClampSpeed() {
    if (!rigidbody || rigidbody->isKinematic()) return;
    Vector3 v = rigidbody->velocity();
    Vector3 held = v;
    float ground = std::sqrt(v.x * v.x + v.z * v.z);
    // One factor for both axes keeps the direction: (16, 12) is 20 m/s, so it becomes (9.6, 7.2).
    if (ground > kMaxGroundSpeed) {
        held.x *= kMaxGroundSpeed / ground;
        held.z *= kMaxGroundSpeed / ground;
    }
    held.y = std::clamp(v.y, -kMaxFallSpeed, kMaxGroundSpeed);
    bool cut = held.x != v.x || held.y != v.y || held.z != v.z;
    if (cut && !clamping_)
        Log::Warning("[CharacterController] {} was moving at {:.0f} m/s; held to what a person reaches",
                     gameObject()->name(), v.magnitude());
    clamping_ = cut;
    if (cut) rigidbody->SetVelocity(held);
}

void CharacterController::Move(Vector3 worldMove) {
    if (worldMove.magnitude() > 1.0f) worldMove = worldMove.normalized();
    Vector3 local = player->InverseTransformDirection(worldMove);
    CheckGroundStatus();
    // Zero is straight ahead, about 1.57 is right, and behind approaches 3.14 on either side with
    // `accel` negative.
    steer = std::atan2(local.x, local.z);
    accel = local.z;
    // Lerp clamps its factor, so moving sideways or backwards uses the standing rate: 1.57 * 180
    // is about 283 degrees per second. The turn eases out as the angle shrinks.
    float rate = Mathf::Lerp(m_StationaryTurnSpeed, m_MovingTurnSpeed, accel);
    float degrees = steer * rate * Time::deltaTime();
    if (degrees == 0.0f) return;
    // Through the body, so that the turn and the step below reach the simulation together.
    Quaternion r = player->rotation() * Quaternion::Euler(0, degrees, 0);
    if (rigidbody) rigidbody->SetRotation(r);
    else player->SetRotation(r);
}

void CharacterController::CheckGroundStatus() {
    RaycastHit hit;
    // Starts above the feet so that slightly sunken feet still find the ground; the ray ends 0.3 m
    // below them.
    Vector3 from = player->position() + Vector3::up * kGroundProbeStart;
    if (Physics::Raycast(from, Vector3::down, hit, kGroundProbeLength, Physics::DefaultRaycastLayers,
                         QueryTriggerInteraction::Ignore, rigidbody.get())) {
        m_GroundNormal = hit.normal;
        Grounded = true;
        if (animator) animator->applyRootMotion = true;
    } else {
        Grounded = false;
        m_GroundNormal = Vector3::up;
        if (animator) animator->applyRootMotion = false;
    }
}

float CharacterController::ClearDistance(Vector3 direction, float distance, Vector3& wallNormal) const {
    CapsuleCollider* capsule = capsule_.get();
    float radius = capsule ? capsule->radius() : 0.3f;
    float height = capsule ? capsule->height() : 1.8f;
    Vector3 base = player->TransformPoint(capsule ? capsule->center() : Vector3(0, 0.9f, 0)) - Vector3::up * (height * 0.5f);
    float clear = distance;
    // Knee and head height: a low kerb is left to the body, anything taller stops the step.
    for (float h : {radius + kStepHeight, height - radius}) {
        RaycastHit hit;
        // With the default sizes the spheres sit 0.6 and 1.5 m up, so the lower one passes over
        // anything below 0.32 m.
        if (!Physics::SphereCast(base + Vector3::up * h, radius - kSkin, direction, hit, distance + kSkin,
                                 Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, rigidbody.get()))
            continue;
        // An up part of 0.7 is a slope of about 45 degrees.
        if (hit.normal.y > kSteepestFloor) continue;  // a slope to walk up
        // Gives back what the smaller radius added: a wall 0.5 m from the centre of a 0.3 m
        // capsule is hit at 0.22, leaving 0.20.
        float d = std::max(0.0f, hit.distance - kSkin);
        if (d < clear) {
            clear = d;
            wallNormal = hit.normal;
        }
    }
    return clear;
}

Vector3 CharacterController::ClearStep(Vector3 delta) const {
    float length = delta.magnitude();
    if (length < 1e-6f) return delta;
    Vector3 direction = delta / length;
    Vector3 normal;
    float clear = ClearDistance(direction, length, normal);
    // Past this line a wall was hit, so `normal` has been filled in; ClearDistance() leaves it
    // alone otherwise.
    if (clear >= length) return delta;
    Vector3 done = direction * clear;
    // What is left slides along the wall, if that way is clear too.
    normal.y = 0.0f;
    if (normal.magnitude() < 1e-4f) return done;
    // For a step (0.06, 0, 0.08) into a wall facing -z with 0.05 clear, (0.03, 0, 0.04) is done
    // and (0.03, 0, 0) slides.
    Vector3 slide = Vector3::ProjectOnPlane(delta - done, normal.normalized());
    float slideLength = slide.magnitude();
    if (slideLength < 1e-5f) return done;
    Vector3 ignored;
    float slideClear = ClearDistance(slide / slideLength, slideLength, ignored);
    return done + slide / slideLength * slideClear;
}

void CharacterController::ProgressStepCycle(float amount) {
    if (amount > 0.0f) m_StepCycle += Time::deltaTime() * amount;
    if (m_StepCycle <= m_NextStep) return;
    // Counted from the present cycle, so an overshoot never brings two footsteps close together.
    m_NextStep = m_StepCycle + m_StepInterval;
    PlayFootStepAudio();
}

void CharacterController::PlayFootStepAudio() {
    if (!Grounded || !audioSource || m_FootstepSounds.empty()) return;
    if (m_FootstepSounds.size() == 1) {
        audioSource->PlayOneShot(m_FootstepSounds[0]);
        return;
    }
    // Never the same clip twice running: the one just played waits in slot 0.
    auto n = static_cast<std::size_t>(Random::Range(1, static_cast<int>(m_FootstepSounds.size())));
    AudioClipPtr played = m_FootstepSounds[n];
    audioSource->PlayOneShot(played);
    // From A, B, C, playing slot 2 leaves C, B, A; the draw starts at slot 1, so C sits out the
    // next one.
    m_FootstepSounds[n] = m_FootstepSounds[0];
    m_FootstepSounds[0] = played;
}

void CharacterController::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("footstepClips", static_cast<int>(m_FootstepSounds.size()));
}

}  // namespace kv
