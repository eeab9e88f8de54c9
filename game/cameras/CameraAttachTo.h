#pragma once
// The cab view: the rig sits at the driver's eye point and looks a little into the curve.
#include "game/cameras/CameraMode.h"
#include "platform/rendering.h"

namespace kv {

class CameraAttachTo final : public CameraMode {
public:
    Ref<Transform> attachTarget;   ///< the driver's eye point; the truck itself when unset
    Ref<Camera> camera;            ///< the camera below the rig
    float turnEffect = 20.0f;      ///< yaw at full steering, degrees
    float smoothSpeed = 2.0f;      ///< how fast the yaw follows the steering, per second
    float currentYawOffset = 0.0f; ///< degrees

    void SetViewConfig(const VehicleView& view) override;
    void Initialize(Transform& self) override;
    void Enable(Transform& self, Transform* target) override;
    void Update(Transform& self, Transform* target) override;
    /// Leaving the cab faces the head ahead again, whatever the look buttons left it at.
    void Disable(Transform& self, Transform* target) override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("attachTarget", &CameraAttachTo::attachTarget),
        InspectField("turnEffect", &CameraAttachTo::turnEffect),
        InspectField("smoothSpeed", &CameraAttachTo::smoothSpeed),
        InspectField("currentYawOffset", &CameraAttachTo::currentYawOffset),
        InspectField("camera", &CameraAttachTo::camera));
};

}  // namespace kv
