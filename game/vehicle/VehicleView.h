#pragma once
// The cab's moving details on the truck: the steering wheel turns with the front wheels; in the
// rig's cab view the mirror cameras come on (when the player wants mirrors) and the driver model
// goes, so it never fills the picture. Also carries the view settings the camera rig reads.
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
    /// The steering wheel's turn about its own z for a steering angle, degrees: the wheel's
    /// travel shared out over the front wheels' lock, opposite in sign; 0 without a lock.
    float WheelTurn(float steerAngle, float maxSteerAngle) const;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("carCamera", &VehicleView::carCamera),
        InspectField("cameraController", &VehicleView::cameraController),
        InspectField("Driver", &VehicleView::Driver),
        InspectField("Spion", &VehicleView::Spion),
        InspectField("centerView", &VehicleView::centerView),
        InspectField("driverView", &VehicleView::driverView),
        InspectField("steeringWheel", &VehicleView::steeringWheel),
        InspectField("degreesOfRotation", &VehicleView::degreesOfRotation),
        InspectField("viewDistance", &VehicleView::viewDistance),
        InspectField("viewHeight", &VehicleView::viewHeight),
        InspectField("vehicleController", &VehicleView::vehicleController),
        InspectField("networkView", &VehicleView::networkView));
};

}  // namespace kv
