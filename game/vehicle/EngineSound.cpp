/*
 * Chooses between two engine clips by the mode of the camera rig. Awake takes the sound source on
 * this object and Start looks for the rig; LateUpdate then maps the mode to a clip and a view
 * number, and Use acts when that number differs from the last one.
 */
#include "game/vehicle/EngineSound.h"

namespace kv {

void EngineSound::Awake() {
    audioSource_ = GetComponent<AudioSource>();
    if (!audioSource_) Log::Warning("[EngineSound] {} has no sound source; the engine stays silent", gameObject()->name());
}

void EngineSound::Start() {
    // The rig is on the camera or above it.
    if (auto* camera = GameObject::Find("Camera")) cameraController = camera->GetComponentInParent<CameraController>();
    if (!cameraController) Log::Info("[EngineSound] No camera rig on an object named \"Camera\"; the engine clip stays");
}

void EngineSound::LateUpdate() {
    if (!cameraController) return;
    switch (cameraController->mode) {
        case CameraController::Mode::Follow: Use(audioClipExt, 1); break;
        case CameraController::Mode::Orbit: Use(audioClipExt, 2); break;
        case CameraController::Mode::Driver: Use(audioClipInt, 3); break;
        case CameraController::Mode::Cinematic: Use(audioClipExt, 4); break;
        case CameraController::Mode::LookAt:
        case CameraController::Mode::Free: break;  // keep whatever the last view had
    }
}

void EngineSound::Use(const AudioClipPtr& clip, int camera) {
    if (currentCamera == camera) return;
    // Recorded before the source is checked, so the view number stays right even on a truck
    // without sound.
    currentCamera = camera;
    if (!audioSource_) return;
    // Going from follow to orbit changes the number from 1 to 2 but not the clip; leaving here
    // keeps the loop from restarting.
    if (audioSource_->clip == clip) return;
    // A running engine goes on with the new loop; a silent one stays silent.
    bool wasPlaying = audioSource_->isPlaying();
    audioSource_->clip = clip;
    // A view with no clip set leaves the source without one, and Play is not called.
    if (wasPlaying && clip) audioSource_->Play();
}

void EngineSound::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Field("audioClipInt", audioClipInt ? audioClipInt->name() : std::string());
    inspector.Field("audioClipExt", audioClipExt ? audioClipExt->name() : std::string());
}

}  // namespace kv
