#include "game/vehicle/VehicleView.h"

#include "game/cameras/CameraController.h"

namespace kv {

void VehicleView::Generate() {
    if (GameObject* steer = GameObject::Find("Steer")) steeringWheel = steer->transform();
    if (GameObject* eye = GameObject::Find("DriverCam")) driverView = eye->transform();
    if (GameObject* mirrors = GameObject::Find("Spion")) Spion = mirrors;
}

void VehicleView::Inspect(Inspector& in) {
    in.Field("carCamera", carCamera);
    in.Field("cameraController", cameraController);
    in.Field("Driver", Driver);
    in.Field("Spion", Spion);
    in.Field("centerView", centerView);
    in.Field("driverView", driverView);
    in.Field("steeringWheel", steeringWheel);
    in.Field("degreesOfRotation", degreesOfRotation);
    in.Field("viewDistance", viewDistance);
    in.Field("viewHeight", viewHeight);
    in.Field("vehicleController", vehicleController);
    in.Field("networkView", networkView);
}

}  // namespace kv
