#pragma once
// Swaps the truck's engine loop between the cab recording and the outside one when the driving
// camera changes between the cab view and the outside views.
#include "game/cameras/CameraController.h"
#include "platform/audio.h"

namespace kv {

class EngineSound : public Component {
public:
    Ref<CameraController> cameraController;  ///< the rig on the object named "Camera" or above it
    int currentCamera = 0;                   ///< 0 none yet, 1 follow, 2 orbit, 3 cab, 4 cinematic
    AudioClipPtr audioClipInt;               ///< heard from the cab
    AudioClipPtr audioClipExt;               ///< heard from outside

    void Awake() override;
    void Start() override;
    /// After all movement, so a mode switched this frame is heard this frame.
    void LateUpdate() override;
    void Inspect(Inspector& inspector) override;

private:
    void Use(const AudioClipPtr& clip, int camera);
    Ref<AudioSource> audioSource_;

    static constexpr auto inspected = InspectList(
        InspectField("cameraController", &EngineSound::cameraController),
        InspectField("currentCamera", &EngineSound::currentCamera));
};

}  // namespace kv
