/*
 * Separates the mode that is wanted from the mode that is running. Buttons, keys and the console
 * only write mode; LateUpdate compares it with m_prevMode, stops the old view, starts the new one
 * and then updates it. Changes of Player are found the same way through m_prevTarget. Since
 * current() looks up m_prevMode, a view keeps running until LateUpdate performs the switch.
 */
#include "game/cameras/CameraController.h"

#include "game/vehicle/VehicleView.h"
#include "platform/input.h"

namespace kv {

namespace {
// Indexed by the numeric value of Mode, so the order must match the enum.
constexpr std::array<std::string_view, CameraController::kModeCount> kModeNames = {
    "Driver", "Follow", "Orbit", "LookAt", "Free", "Cinematic"};
}

std::string_view CameraController::ModeName(Mode value) {
    auto index = static_cast<std::size_t>(value);
    // A negative value converts to a huge unsigned index, so this single test covers both ends of
    // the range.
    return index < kModeNames.size() ? kModeNames[index] : std::string_view("?");
}

std::optional<CameraController::Mode> CameraController::ModeFromIndex(int index) {
    if (index < 0 || index >= kModeCount) return std::nullopt;
    return static_cast<Mode>(index);
}

void CameraController::OnEnable() {
    Transform& self = *transform();
    // Points at a sibling member of this same rig, so the chase view's settings and state are
    // shared with the roadside view.
    Cinematic.fallback = &Follow;
    for (CameraMode* m : m_cameraModes) m->Initialize(self);
    m_prevMode = mode;  // the view that starts now is the one a reset reaches
    AdquireTarget();
    // Recorded here so that the first LateUpdate does not take the same target for a new one.
    m_prevTarget = Player;
    // Comes after AdquireTarget, so the view starts with the truck's settings already applied.
    current().Enable(self, Player);
    current().Reset(self, Player);
}

// Stops the view that is actually running, even when mode was changed since the last frame.
void CameraController::OnDisable() { current().Disable(*transform(), Player); }

void CameraController::LateUpdate() {
    Transform& self = *transform();
    // Handled before the mode switch, so a view starting in this same frame already has the new
    // truck's settings.
    if (Player != m_prevTarget) {
        AdquireTarget();
        m_prevTarget = Player;
    }
    // Read before the comparison below, so a key press takes effect in the same frame.
    if (CameraKeyDown()) NextCameraMode();
    if (mode != m_prevMode) {
        // Order matters: before the assignment current() is still the outgoing view, after it the
        // incoming one. Moving the assignment up would disable the wrong view.
        current().Disable(self, Player);
        m_prevMode = mode;
        current().Enable(self, Player);
        current().Reset(self, Player);
    }
    current().Update(self, Player);
}

bool CameraController::CameraKeyDown() {
    // "joystick 1 button 10" and "joystick 2 button 7", numbered as the controller API numbers them.
    return Input::GetKeyDown(KeyCode::C) || Input::GetJoystickButtonDown(1, GamepadButton::RightShoulder) ||
           Input::GetJoystickButtonDown(2, GamepadButton::LeftStick);
}

void CameraController::ShowMode() {
    if (NoCam) NoCam->SetText(std::string(ModeName(mode)));
}

void CameraController::ShowLooks(bool shown) {
    if (CameraLooks) CameraLooks->SetActive(shown);
}

void CameraController::NextCameraMode() {
    if (!isActiveAndEnabled()) return;
    mode = mode == Mode::Cinematic ? Mode::Driver : static_cast<Mode>(static_cast<int>(mode) + 1);
    ShowMode();
    ShowLooks(mode == Mode::Driver);
}

void CameraController::CameraSopir() {
    mode = Mode::Driver;
    ShowMode();
}

void CameraController::CameraFollow() {
    mode = Mode::Follow;
    ShowMode();
    ShowLooks(false);
}

void CameraController::CameraOrbit() {
    mode = Mode::Orbit;
    ShowMode();
    ShowLooks(false);
}

void CameraController::ResetCamera() {
    if (!isActiveAndEnabled()) return;
    current().Reset(*transform(), Player);
}

void CameraController::SetViewConfig(const VehicleView& view) {
    // Views that are not running are configured too, because a later mode switch does not hand the
    // settings over again.
    for (CameraMode* m : m_cameraModes) m->SetViewConfig(view);
}

void CameraController::AdquireTarget() {
    // A target without a VehicleView leaves the views with the settings they had before.
    if (Player)
        if (auto* view = Player->GetComponent<VehicleView>()) SetViewConfig(*view);
    ResetCamera();
}

void CameraController::SetModeIndex(int index) {
    // For example, 5 selects Cinematic, while -1 and 6 give no mode and end in the warning.
    auto wanted = ModeFromIndex(index);
    if (!wanted) {
        Log::Warning("[CameraController] No camera mode {} (0 to 5); the mode stays {}", index, ModeName(mode));
        return;
    }
    mode = *wanted;
    ShowMode();
    ShowLooks(mode == Mode::Driver);
}

void CameraController::Inspect(Inspector& inspector) {
    inspector.Field("mode", ModeName(mode));
    InspectFields(inspector, *this, inspected);
    inspector.Field("m_prevMode", ModeName(m_prevMode));
    inspector.BeginObject("view");
    // Shows the running view, which can differ from the mode field above until the next
    // LateUpdate.
    current().Inspect(inspector);
    inspector.EndObject();
    inspector.Bind("SetMode", this, &CameraController::SetModeIndex);
    inspector.Bind("NextCameraMode", this, &CameraController::NextCameraMode);
    inspector.Bind("CameraSopir", this, &CameraController::CameraSopir);
    inspector.Bind("CameraFollow", this, &CameraController::CameraFollow);
    inspector.Bind("CameraOrbit", this, &CameraController::CameraOrbit);
    inspector.Bind("ResetCamera", this, &CameraController::ResetCamera);
}

}  // namespace kv
