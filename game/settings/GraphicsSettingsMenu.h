#pragma once
// The graphics screen: quality level, frame-rate target, shadow resolution, anti-aliasing and the
// cab mirrors. Values apply at once; only saving writes them to the store, and the screen reads
// them back when it is created (the presence of "Qualitylevel" decides whether they are read).
#include "game/settings/MenuVariables.h"
#include "game/settings/MenuVariablesSimple.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace kv {

class GraphicsSettingsMenu : public Component {
public:
    Ref<Text> qualityLevelText;
    Ref<Text> fpsTargetText;
    Ref<Text> shadowResolutionText;
    Ref<Text> antiAliasingText;
    Ref<Toggle> mirrorToggle;
    bool isMirror = false;   ///< cab mirror cameras on
    bool initiated = false;  ///< the stored values have been read; saving is allowed
    bool isApplying = false; ///< a whole record is being applied: the handlers ignore their calls
    MenuVariables DefaultSettings;
    MenuVariablesSimple DefaultSettingsConverted;
    MenuVariablesSimple CurrentSettings;

    static constexpr int kMinFPSTarget = 30;
    static constexpr int kMaxFPSTarget = 60;

    void Awake() override;

    void UI_SetQualityLevel(int addSubtract);
    void UI_SetFPSTarget(int addSubtract);
    void UI_SetShadowResolution(int shadowResolution);
    void UI_SetAntiAliasing(int antiAliaslevel);
    void UI_ToggleMirror();
    void UI_ResetToDefault();
    void UI_SaveSettings();

    /// The designer's defaults in the engine's terms.
    static MenuVariablesSimple Convert(const MenuVariables& defaults);
    void LoadMenuVariables();
    void ApplySettings(MenuVariablesSimple settings);
    void SaveMenuVariables();

    void Inspect(Inspector& inspector) override;

private:
    void ShowFPSTarget();
    void ApplyShadowResolution(int resolution);
    void ApplyAntiAliasing(int samples);

    static constexpr auto inspected = InspectList(
        InspectField("qualityLevelText", &GraphicsSettingsMenu::qualityLevelText),
        InspectField("fpsTargetText", &GraphicsSettingsMenu::fpsTargetText),
        InspectField("shadowResolutionText", &GraphicsSettingsMenu::shadowResolutionText),
        InspectField("antiAliasingText", &GraphicsSettingsMenu::antiAliasingText),
        InspectField("mirrorToggle", &GraphicsSettingsMenu::mirrorToggle),
        InspectField("isMirror", &GraphicsSettingsMenu::isMirror),
        InspectField("initiated", &GraphicsSettingsMenu::initiated),
        InspectField("isApplying", &GraphicsSettingsMenu::isApplying));
};

}  // namespace kv
