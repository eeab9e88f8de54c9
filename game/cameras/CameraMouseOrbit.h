#pragma once
// The orbit view: the rig circles the truck as the player drags, zooms with a pinch or the
// wheel, and is kept clear of walls between it and the truck.
#include "game/cameras/CameraDragMode.h"
#include "platform/vehicle_physics.h"

namespace kv {

class CameraMouseOrbit final : public CameraDragMode {
public:
    Ref<Transform> centerView;                ///< the aim point; the truck when unset
    Ref<VehicleController> vehicleController; ///< the truck's, whose colliders the camera looks past
    static constexpr float kPitchMin = 2.0f;  ///< degrees
    static constexpr float kPitchMax = 80.0f; ///< degrees
    static constexpr float kWheelStep = 2.0f; ///< metres of zoom per wheel step

    void SetViewConfig(const VehicleView& view) override;
    void Enable(Transform& self, Transform* target) override;
    void Reset(Transform& self, Transform* target) override;
    void Update(Transform& self, Transform* target) override;

private:
    void Place(Transform& self, const Vector3& aim, const Quaternion& rotation);
};

}  // namespace kv
