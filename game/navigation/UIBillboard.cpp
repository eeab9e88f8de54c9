/*
 * Aligns a label with the main camera in LateUpdate and can scale it by distance.
 */
#include "game/navigation/UIBillboard.h"

#include "platform/rendering.h"

namespace kv {

void UIBillboard::Awake() {
    if (Camera* camera = Camera::main()) cameraTransform = camera->transform();
}

void UIBillboard::LateUpdate() {
    if (!cameraTransform) {
        // The camera may arrive after the label (a scene's camera made later).
        if (Camera* camera = Camera::main()) cameraTransform = camera->transform();
        if (!cameraTransform) return;
    }
    // Copies the camera's axes instead of aiming at its position, so the label stays parallel to
    // the view plane even off centre.
    transform()->SetRotation(Quaternion::LookRotation(cameraTransform->forward(), cameraTransform->up()));
    if (!scaleWithDistance) return;
    size = Vector3::Distance(cameraTransform->position(), transform()->position());
    // At 50 m with multiplier 1 the scale is 0.5.
    float s = size * scaleMultiplier / 100.0f;
    transform()->SetLocalScale({s, s, s});
}

void UIBillboard::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
