#pragma once
// The driving camera rig: holds the six views and runs exactly one of them each frame, after all
// movement. The spawner hands it the truck through `Player` (SetTarget); a change of target
// reconfigures every view from the truck's VehicleView and resets the running one on the next
// frame. Walking switches the whole rig off with SetEnabled(false): the running view stops, the
// mode buttons do nothing, and SetEnabled(true) starts it again.
#include "game/cameras/CameraAttachTo.h"
#include "game/cameras/CameraCinematic.h"
#include "game/cameras/CameraFree.h"
#include "game/cameras/CameraLookAt.h"
#include "game/cameras/CameraMouseOrbit.h"
#include "game/cameras/CameraSmoothFollow.h"
#include "platform/engine.h"
#include "platform/ui.h"

#include <array>
#include <optional>
#include <string_view>

namespace kv {

class VehicleView;

class CameraController : public Component {
public:
    /// The rig's views, in the order the camera button cycles them.
    enum class Mode { Driver = 0, Follow = 1, Orbit = 2, LookAt = 3, Free = 4, Cinematic = 5 };
    static constexpr int kModeCount = 6;

    Mode mode = Mode::Follow;  ///< mode wanted; takes effect on the next frame step
    Ref<Transform> Player;     ///< the target: the player's truck
    Ref<Text> NoCam;           ///< shows the mode's name
    CameraAttachTo Driver;     ///< the cab view
    CameraCinematic Cinematic; ///< the roadside view
    CameraSmoothFollow Follow; ///< the chase view
    CameraMouseOrbit Orbit;    ///< the orbit view
    CameraLookAt LookAt;       ///< the watching view
    CameraFree Free;           ///< the free-look view
    Ref<GameObject> CameraLooks;  ///< the cab-view look buttons, shown only in the cab view
    bool cameraCollisions = true; ///< the orbit view stays clear of obstacles
    int collisionMask = ~(1 << 2); ///< layers the orbit view collides with: all but "Ignore Raycast"
    Mode m_prevMode = Mode::Follow;     ///< the mode that ran last frame
    Ref<Transform> m_prevTarget;        ///< the target seen last frame

    /// The mode's name as the player sees it.
    static std::string_view ModeName(Mode mode);
    /// The mode numbered 0 to 5; none for another number.
    static std::optional<Mode> ModeFromIndex(int index);

    // Buttons and keys.
    /// Only while the rig is enabled: the next mode, back to the cab view after the roadside one.
    void NextCameraMode();
    /// The cab view (its look buttons stay as they are).
    void CameraSopir();
    /// The chase view: after getting in or out and after a teleport.
    void CameraFollow();
    void CameraOrbit();
    /// Only while enabled: the running view's Reset.
    void ResetCamera();
    /// Hands the truck's view settings to all six views.
    void SetViewConfig(const VehicleView& view);
    /// Reconfigures from the target's VehicleView (when it has one), then ResetCamera.
    void AdquireTarget();
    /// A new target (or none); the rig takes it over on its next frame step.
    void SetTarget(Transform* target) { Player = target; }

    void SetMode(Mode value) { mode = value; }
    /// By number, for the console, as a mode button would: NoCam and the look buttons follow.
    /// Anything but 0 to 5 logs a warning and keeps the mode.
    void SetModeIndex(int index);
    /// The view running now.
    CameraMode& current() { return *m_cameraModes[static_cast<std::size_t>(m_prevMode)]; }
    CameraMode& view(Mode m) { return *m_cameraModes[static_cast<std::size_t>(m)]; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Inspect(Inspector& inspector) override;

private:
    void ShowMode();
    void ShowLooks(bool shown);
    static bool CameraKeyDown();
    /// The six views indexed by Mode.
    std::array<CameraMode*, kModeCount> m_cameraModes{&Driver, &Follow, &Orbit, &LookAt, &Free, &Cinematic};

    static constexpr auto inspected = InspectList(
        InspectField("Player", &CameraController::Player),
        InspectField("NoCam", &CameraController::NoCam),
        InspectField("CameraLooks", &CameraController::CameraLooks),
        InspectField("cameraCollisions", &CameraController::cameraCollisions),
        InspectField("collisionMask", &CameraController::collisionMask),
        InspectField("m_prevTarget", &CameraController::m_prevTarget));
};

}  // namespace kv
