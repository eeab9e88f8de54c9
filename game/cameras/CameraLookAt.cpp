/*
 * Turns the rig toward the target without moving it and uses none of the inherited drag state.
 */
#include "game/cameras/CameraLookAt.h"

namespace kv {

void CameraLookAt::Update(Transform& self, Transform* target) {
    if (!target) return;
    if (camera) {
        // Written each frame, which also replaces the 75 degree lens and 0.1 near plane set by the
        // cab view.
        camera->fieldOfView = 55.0f;
        camera->nearClipPlane = 0.3f;
    }
    self.LookAt(target->position());
}

}  // namespace kv
