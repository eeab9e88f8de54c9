/*
 * Takes the camera set in the scene, or the main one if none is set, and gives it the stored far
 * clipping distance when one exists.
 */
#include "game/flow/SceneSetup.h"

#include "game/common/PrefKeys.h"
#include "platform/prefs.h"

namespace kv {

void SceneSetup::Awake() {
    if (!mainCamera) mainCamera = Camera::main();
    if (!Prefs().HasKey(PrefKeys::FarClip)) return;  // the camera keeps the scene's distance
    currentFarClip = Prefs().GetFloat(PrefKeys::FarClip);
    if (mainCamera) mainCamera->farClipPlane = currentFarClip;
}

void SceneSetup::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
