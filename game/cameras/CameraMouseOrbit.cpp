/*
 * Places the rig on a sphere around the aim point from the pitch, yaw and distance it shares with
 * the base drag mode. Update poses the camera first and reads drag, pinch and wheel afterwards, so
 * what those change shows from the next Update on. Reset supplies the vehicle controller that
 * Place needs for its wall casts.
 */
#include "game/cameras/CameraMouseOrbit.h"

#include "game/cameras/CameraController.h"
#include "game/vehicle/VehicleView.h"

namespace kv {

void CameraMouseOrbit::SetViewConfig(const VehicleView& view) {
    CameraDragMode::SetViewConfig(view);
    centerView = view.centerView;
}

void CameraMouseOrbit::Enable(Transform&, Transform*) {
    if (!camera) return;
    camera->fieldOfView = 55.0f;
    camera->nearClipPlane = 0.3f;
}

void CameraMouseOrbit::Reset(Transform&, Transform* target) {
    vehicleController = target ? target->GetComponent<VehicleController>() : nullptr;
}

void CameraMouseOrbit::Update(Transform& self, Transform* target) {
    Transform* aim = AimPoint(centerView, target);
    if (!aim) return;
    const float dt = Time::deltaTime();
    Spin();
    rotationXAxis = Mathf::Clamp(rotationXAxis, kPitchMin, kPitchMax);
    // The zoom input changes distance, and orbitDistance trails it so that the camera glides: at
    // 0.02 s a frame it closes a tenth of the gap.
    orbitDistance = Mathf::Lerp(orbitDistance, distance, dt * 5.0f);
    Quaternion rotation = Quaternion::Euler(rotationXAxis, rotationYAxis, 0.0f);
    self.SetRotation(rotation);
    Place(self, aim->position(), rotation);

    ReadBlocking();
    Drag(0.03f);
    if (float closer = PinchCloser(); closer != 0.0f) {
        // The factor of 300000 turns even a pinch of 0.0001 into 30 m, so the pinch mostly picks
        // which limit to head for, and the next line sets the pace: 3 percent of the way in a 0.02
        // s frame.
        float wanted = Mathf::Clamp(distance + closer * 100000.0f * 3.0f, distanceMin, distanceMax);
        distance = Mathf::Lerp(distance, wanted, dt * 1.5f);
    }
    if (float steps = Wheel(); steps != 0.0f)
        distance = Mathf::Clamp(distance - steps * kWheelStep, distanceMin, distanceMax);
}

void CameraMouseOrbit::Place(Transform& self, const Vector3& aim, const Quaternion& rotation) {
    // The casts go through vehicleController, so after a Reset without a target the camera is
    // placed with no wall check.
    const bool collide = controller && controller->cameraCollisions && vehicleController;
    if (!collide) {
        self.SetPosition(aim + rotation * Vector3(0, 0, -orbitDistance));
        return;
    }
    const int mask = controller->collisionMask;
    if (camera) {
        // A sphere as wide as the near plane's corners, so the picture never cuts into the wall.
        float nearClip = camera->nearClipPlane;
        float radius = nearClip * Mathf::Tan(camera->fieldOfView * 0.5f * Mathf::Deg2Rad) + 0.05f;
        Vector3 back = rotation * Vector3::back;
        float reached = vehicleController->SphereCastReach(aim, radius, back, orbitDistance - nearClip, mask);
        self.SetPosition(aim + back * reached);
    } else {
        self.SetPosition(vehicleController->LineCastReach(aim, aim + rotation * Vector3(0, 0, -orbitDistance), mask));
    }
}

}  // namespace kv
