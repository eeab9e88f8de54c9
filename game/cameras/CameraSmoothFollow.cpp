#include "game/cameras/CameraSmoothFollow.h"

#include "game/vehicle/VehicleView.h"

namespace kv {

namespace {
constexpr float kMovingSpeed = 1.0f;  // metres per second: slower keeps the heading it had
}

void CameraSmoothFollow::SetViewConfig(const VehicleView& view) {
    centerView = view.centerView;
    distance = view.viewDistance;
    height = view.viewHeight;
}

void CameraSmoothFollow::Initialize(Transform& self) {
    camera = self.gameObject()->GetComponentInChildren<Camera>(true);
}

void CameraSmoothFollow::Enable(Transform&, Transform*) {
    if (!camera) return;
    camera->fieldOfView = 55.0f;
    camera->nearClipPlane = 0.3f;
}

void CameraSmoothFollow::Reset(Transform& self, Transform* target) {
    if (!target) return;
    const Vector3 p = AimPoint(centerView, target)->position();
    lastTargetPosition = p;
    smoothedVelocity = target->forward() * 2.0f;
    targetYaw = target->eulerAngles().y;
    // Straight behind the truck at once: a new truck, a teleport or the play scene's first frame
    // starts the chase there instead of swinging round from wherever the rig stood.
    Place(self, p, targetYaw);
}

void CameraSmoothFollow::Place(Transform& self, const Vector3& p, float yaw) const {
    self.SetPosition(p - Quaternion::Euler(0, yaw, 0) * Vector3::forward * distance + Vector3::up * height);
    self.LookAt(p + Vector3::up * height * viewHeightRatio);
}

void CameraSmoothFollow::Update(Transform& self, Transform* target) {
    Transform* aim = AimPoint(centerView, target);
    if (!aim) return;
    const float dt = Time::deltaTime();
    const Vector3 p = aim->position();
    if (dt > 0.0f) {  // a paused frame has no velocity to read
        Vector3 velocity = (p - lastTargetPosition) / dt;
        velocity.y = 0.0f;
        if (velocity.magnitude() > kMovingSpeed) {
            // The vector is smoothed, not the angle, so there is no jump where yaw wraps. Atan2
            // takes x before z because yaw 0 faces +z: a velocity of (1, 0, 1) gives 45 degrees.
            smoothedVelocity = Vector3::Lerp(smoothedVelocity, velocity, velocityDamping * dt);
            targetYaw = Mathf::Atan2(smoothedVelocity.x, smoothedVelocity.z) * Mathf::Rad2Deg;
        }
    }
    lastTargetPosition = p;
    if (!followVelocity) targetYaw = aim->eulerAngles().y;

    // LerpAngle takes the short way round, so going from 350 to 10 degrees turns 20 and not 340.
    float yaw = Mathf::LerpAngle(self.eulerAngles().y, targetYaw, rotationDamping * dt);
    Vector3 position = p - Quaternion::Euler(0, yaw, 0) * Vector3::forward * distance;
    // No frame time enters here: the default heightDamping of 2 clamps to 1, which puts the rig at
    // its full height at once.
    position.y = Mathf::Lerp(self.position().y, p.y + height, Mathf::Clamp(heightDamping, 0.0f, 1.0f));
    self.SetPosition(position);
    self.LookAt(p + Vector3::up * height * viewHeightRatio);
}

void CameraSmoothFollow::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
