/*
 * Passes the stored far clip distance through the slider to the camera and the label, and writes
 * it back only when a save is asked for. Start loads before it applies, and saving stays off until
 * both are done.
 */
#include "game/cameras/CameraSetting.h"

#include "game/common/PrefKeys.h"
#include "platform/prefs.h"

namespace kv {

void CameraSetting::Start() {
    mainCamera = Camera::main();
    LoadMenuVariables();
    ApplySettings();
    initiated = true;
}

void CameraSetting::LoadMenuVariables() {
    if (Prefs().HasKey(PrefKeys::FarClip)) currentFarClip = Prefs().GetFloat(PrefKeys::FarClip);
}

void CameraSetting::Show(float value) {
    if (mainCamera) mainCamera->farClipPlane = value;
    if (farClipText) farClipText->SetText(fmt::format("{}", value));
}

void CameraSetting::ApplySettings() {
    isApplying = true;
    float value = currentFarClip;
    if (farClipSlider) {
        farClipSlider->SetValue(currentFarClip);
        // Read back so that the camera and label match what the slider holds, should it limit the
        // value.
        value = farClipSlider->value();
    }
    Show(value);
    isApplying = false;
}

void CameraSetting::UI_SetFarClip(float _slider) {
    // Ignores a callback raised by setting the slider in ApplySettings, which calls Show itself.
    if (isApplying) return;
    Show(_slider);
}

void CameraSetting::UI_SaveSettings() {
    if (initiated) SaveMenuVariables();
}

void CameraSetting::SaveMenuVariables() {
    if (farClipSlider) Prefs().SetFloat(PrefKeys::FarClip, farClipSlider->value());
}

void CameraSetting::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Bind("UI_SetFarClip", this, &CameraSetting::UI_SetFarClip);
    in.Bind("UI_SaveSettings", this, &CameraSetting::UI_SaveSettings);
}

}  // namespace kv
