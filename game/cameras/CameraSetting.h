#pragma once
// The settings panel's far-clipping slider for the main camera, kept in the PreferenceStore as
// "farClip". The play scene applies the stored distance itself when it starts.
#include "platform/rendering.h"
#include "platform/ui.h"

namespace kv {

class CameraSetting : public Component {
public:
    Ref<Camera> mainCamera;         ///< taken when started
    Ref<Text> farClipText;          ///< shows the distance
    Ref<Slider> farClipSlider;      ///< the distance, metres
    float currentFarClip = 1000.0f; ///< metres, until a stored value replaces it
    bool initiated = false;         ///< started: saving is allowed
    bool isApplying = false;        ///< the slider is being set from code

    void UI_SetFarClip(float _slider);
    void UI_SaveSettings();
    void UI_ToggleMute() {}
    void LoadMenuVariables();
    void ApplySettings();
    void SaveMenuVariables();

    void Start() override;
    void Inspect(Inspector& inspector) override;

private:
    void Show(float value);

    static constexpr auto inspected = InspectList(
        InspectField("mainCamera", &CameraSetting::mainCamera),
        InspectField("farClipSlider", &CameraSetting::farClipSlider),
        InspectField("currentFarClip", &CameraSetting::currentFarClip),
        InspectField("initiated", &CameraSetting::initiated),
        InspectField("farClipText", &CameraSetting::farClipText),
        InspectField("isApplying", &CameraSetting::isApplying));
};

}  // namespace kv
