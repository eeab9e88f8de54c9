/*
 * Holds a camera behind a target, turned by the stick with a spin that dies away. Each late update
 * settles the rotation first, since the shoulder offset and the backward direction are taken from
 * it, then smooths the look point's offset, and last pulls the camera in front of whatever blocks
 * the view. The pose found on enabling is put back on disabling.
 */
#include "game/character/CharacterCamera.h"

#include "platform/input.h"
#include "platform/physics.h"

namespace kv {

namespace {
constexpr float kYawPerAxis = 0.03f;     // degrees per frame added by a full stick
constexpr float kPitchPerAxis = 0.013f;
constexpr float kNearMargin = 0.2f;      // m kept between the camera and what blocks its view

// -180..180, so that a camera looking a little up reads as a small negative pitch.
float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }
}  // namespace

void CharacterCamera::ResetValues() {
    velocityX = 0.0f;
    velocityY = 0.0f;
    Vector3 euler = transform()->eulerAngles();
    // Signed because the pitch limits are applied to this value: 350 must count as -10, not as far
    // beyond the upper limit.
    rotationXAxis = Signed(euler.x);
    rotationYAxis = euler.y;
}

void CharacterCamera::Start() {
    ResetValues();
    // Keeps physics from turning the camera against the rotation set here.
    if (auto* body = GetComponent<Rigidbody>()) body->SetConstraints(FreezeRotation);
}

void CharacterCamera::OnEnable() {
    handedPosition_ = transform()->localPosition();
    handedRotation_ = transform()->localRotation();
    ResetValues();
}

void CharacterCamera::OnDisable() {
    transform()->SetLocalPosition(handedPosition_);
    transform()->SetLocalRotation(handedRotation_);
}

void CharacterCamera::LateUpdate() {
    if (!target) return;
    // Looked up again only when the target changes; the rays below are given this body so that the
    // target does not block its own view.
    if (!targetBody_ || targetBody_->transform() != target.get()) targetBody_ = target->gameObject()->GetComponent<Rigidbody>();
    Transform* self = transform();

    // The stick adds speed, not angle. Held at 1 with frames of 0.02 s, the yaw builds up to 0.3
    // degrees a frame, where the tenth lost to damping equals the 0.03 added.
    velocityX += Input::GetAxis("Camera X") * kYawPerAxis;
    velocityY += Input::GetAxis("Camera Y") * kPitchPerAxis;
    rotationYAxis += velocityX;
    rotationXAxis = Mathf::Clamp(rotationXAxis - velocityY, kMinPitch, kMaxPitch);
    Quaternion rotation = Quaternion::Euler(rotationXAxis, rotationYAxis, 0);
    self->SetRotation(rotation);
    float damping = Mathf::Clamp01(Time::deltaTime() * 5.0f);
    velocityX = Mathf::Lerp(velocityX, 0.0f, damping);
    velocityY = Mathf::Lerp(velocityY, 0.0f, damping);

    Vector3 offset = self->right() * Mathf::Clamp(xSmooth2, -0.4f, 0.4f) +
                     Vector3::up * (targetOffset.y - Mathf::Clamp(ySmooth2, -0.2f, 0.2f));
    // Only the offset is smoothed, not the world position, so the camera does not lag behind a
    // moving target.
    targetPos = Vector3::SmoothDamp(targetPos, offset, posVelocity, smoothRotate, Mathf::Infinity, Time::deltaTime());

    Vector3 look = target->position() + targetPos;
    Vector3 back = rotation * Vector3::back;
    float d = distance;
    RaycastHit hit;
    if (Physics::Raycast(look, back, hit, distance, lineOfSightMask, QueryTriggerInteraction::Ignore, targetBody_.get()))
        d = hit.distance;
    // The shift in the camera's own axes comes after the first ray, so this spot has not been
    // tested yet.
    Vector3 position = look + self->TransformDirection({targetOffset.x, 1.1f, 0.1f}) + back * d;
    // The raised eye must not end up behind what the ray stopped at either.
    Vector3 toEye = position - look;
    float reach = toEye.magnitude();
    // The length check avoids dividing by zero. A hit at 2 m puts the camera 1.8 m out; one at 0.1
    // m leaves it at the look point rather than behind it.
    if (reach > 1e-4f && Physics::Raycast(look, toEye / reach, hit, reach, lineOfSightMask,
                                          QueryTriggerInteraction::Ignore, targetBody_.get()))
        position = look + toEye / reach * std::max(0.0f, hit.distance - kNearMargin);
    self->SetPosition(position);
}

void CharacterCamera::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Bind("ResetValues", this, &CharacterCamera::ResetValues);
}

}  // namespace kv
