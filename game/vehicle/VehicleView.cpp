/*
 * Turns the cab's steering wheel and swaps the driver model and mirrors with the camera mode.
 * Update brings the physics steering angle to the wheel through WheelTurn; LateUpdate reads the
 * rig's mode and the preferences each frame, so a mirror setting turned on in the cab shows at
 * once. Start finds the rig by name; without it LateUpdate leaves everything as it is.
 */
#include "game/vehicle/VehicleView.h"

#include "game/cameras/CameraController.h"
#include "game/common/PrefKeys.h"
#include "platform/prefs.h"

namespace kv {

void VehicleView::Generate() {
    if (GameObject* steer = GameObject::Find("Steer")) steeringWheel = steer->transform();
    if (GameObject* eye = GameObject::Find("DriverCam")) driverView = eye->transform();
    if (GameObject* mirrors = GameObject::Find("Spion")) Spion = mirrors;
}

float VehicleView::WheelTurn(float steerAngle, float maxSteerAngle) const {
    // Written as a negated test so that NaN is caught along with zero and negative values.
    if (!(maxSteerAngle > 0.0f)) return 0.0f;
    // Half the travel lies on each side of centre: with 620 degrees, 15 of 30 gives -155 and full
    // lock -310.
    return -0.5f * degreesOfRotation * (steerAngle / maxSteerAngle);
}

void VehicleView::OnEnable() { vehicleController = GetComponent<VehicleController>(); }

void VehicleView::Start() {
    networkView = GetComponent<NetworkView>();
    carCamera = GameObject::Find("CameraController");
    if (carCamera) cameraController = carCamera->GetComponent<CameraController>();
}

void VehicleView::Update() {
    if (!steeringWheel || !vehicleController) return;
    Vector3 euler = steeringWheel->localEulerAngles();
    float turn = WheelTurn(vehicleController->steerAngle(), vehicleController->maxSteeringAngle());
    steeringWheel->SetLocalEulerAngles({euler.x, euler.y, turn});
}

void VehicleView::LateUpdate() {
    if (!cameraController) return;
    // A rig switched off (the driver walking) shows the driver whatever mode it holds.
    if (!cameraController->isActiveAndEnabled() || cameraController->mode != CameraController::Mode::Driver) {
        if (Spion) Spion->SetActive(false);
        if (Driver) Driver->SetActive(true);
        return;
    }
    const bool mirrors = Prefs().GetInt(PrefKeys::Mirror) == 1;
    const bool offline = Prefs().GetString(PrefKeys::GameType) == "Offline";
    // In online play another player's copy fails this test, so its mirrors are not switched on.
    const bool mine = networkView && networkView->isMine;
    // Never switched off here: a mirror setting turned off in the cab takes effect on leaving it.
    if (Spion && mirrors && (offline || mine)) Spion->SetActive(true);
    if (Driver) Driver->SetActive(false);
}

void VehicleView::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    if (steeringWheel) in.Field("steeringWheelTurn", steeringWheel->localEulerAngles().z);
}

}  // namespace kv
