#pragma once
// The cab's moving details on the truck: the steering wheel, the mirror cameras, the driver
// model, and the view settings the camera rig reads. Its per-frame behaviour comes with the
// cab view; for now it holds the parts the authoring step finds.
#include "platform/multiplayer.h"
#include "platform/vehicle_physics.h"

namespace kv {

class CameraController;

class VehicleView : public Component {
public:
    Ref<GameObject> carCamera;                ///< the rig object "CameraController"
    Ref<CameraController> cameraController;   ///< the rig
    Ref<GameObject> Driver;                   ///< the driver model seen from outside
    Ref<GameObject> Spion;                    ///< the mirror cameras
    Ref<Transform> centerView;                ///< where the outside cameras aim
    Ref<Transform> driverView;                ///< the driver's eye point
    Ref<Transform> steeringWheel;             ///< the cab's steering wheel
    float degreesOfRotation = 620.0f;         ///< steering wheel travel lock to lock, degrees
    float viewDistance = 10.0f;               ///< outside camera distance, metres
    float viewHeight = 3.5f;                  ///< chase camera height, metres
    Ref<VehicleController> vehicleController; ///< taken from the truck
    Ref<NetworkView> networkView;             ///< taken from the truck

    /// Authoring step: "Steer", "DriverCam" and "Spion"; a missing part leaves its reference.
    void Generate();
    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
