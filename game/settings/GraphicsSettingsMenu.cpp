/*
 * Keeps the graphics screen, the engine and the saved settings in step around one record,
 * CurrentSettings. Awake converts the authored defaults, then passes either the stored values or
 * those defaults to ApplySettings, which drives the engine and the labels and stores the record.
 * The button handlers change one value, take effect at once and leave the store alone until
 * UI_SaveSettings is called. While ApplySettings runs, isApplying makes the handlers return
 * without doing anything.
 */
#include "game/settings/GraphicsSettingsMenu.h"

#include "game/common/PrefKeys.h"
#include "platform/prefs.h"
#include "platform/rendering.h"

#include <algorithm>
#include <string>

namespace kv {

namespace {
// A label left unset is skipped, so the setting still takes effect and just is not shown.
void Show(const Ref<Text>& text, std::string value) {
    if (text) text->SetText(std::move(value));
}

// Signed, so that count - 1 can be compared with a negative level.
int QualityLevelCount() { return static_cast<int>(QualitySettings::names().size()); }

void InspectRecord(Inspector& inspector, std::string_view name, int quality, int fps, int shadows, int aa) {
    inspector.BeginObject(name);
    inspector.Field("Qualitylevel", quality);
    inspector.Field("FPSTarget", fps);
    inspector.Field("ShadowResolution", shadows);
    inspector.Field("AntiAliaslevel", aa);
    inspector.EndObject();
}
}  // namespace

// Turns the designer's anti-aliasing index into a sample count and copies the rest. The authored
// defaults of level 3, 30 fps, shadows 1 and index 1 (x2) come out as 3, 30, 1 and 2 samples. A
// shadow value outside 0 to 3 is dropped and stays at 0, low.
MenuVariablesSimple GraphicsSettingsMenu::Convert(const MenuVariables& defaults) {
    MenuVariablesSimple converted;
    converted.Qualitylevel = defaults.Qualitylevel;
    converted.FPSTarget = defaults.FPSTarget;
    if (defaults.ShadowResolution >= 0 && defaults.ShadowResolution <= 3)
        converted.ShadowResolution = defaults.ShadowResolution;
    switch (static_cast<AntiAliasLevelEnum>(defaults.AntiAliaslevel)) {
        case AntiAliasLevelEnum::off: converted.AntiAliaslevel = 0; break;
        case AntiAliasLevelEnum::x2: converted.AntiAliaslevel = 2; break;
        case AntiAliasLevelEnum::x4: converted.AntiAliaslevel = 4; break;
        case AntiAliasLevelEnum::x8: converted.AntiAliaslevel = 8; break;
        default: break;  // an index outside the enumeration leaves anti-aliasing off
    }
    return converted;
}

// The order matters: LoadMenuVariables may apply the converted defaults, and ApplySettings copies
// isMirror to the toggle, so both must be ready before it. Saving is unlocked last.
void GraphicsSettingsMenu::Awake() {
    DefaultSettingsConverted = Convert(DefaultSettings);
    // The mirror flag has its own key check, so it is read even when the graphics record is
    // absent. A stored value other than 1 means off.
    if (Prefs().HasKey(PrefKeys::Mirror)) isMirror = Prefs().GetInt(PrefKeys::Mirror) == 1;
    LoadMenuVariables();
    initiated = true;
}

void GraphicsSettingsMenu::LoadMenuVariables() {
    // This one key vouches for the other three, which are read below without a check;
    // SaveMenuVariables writes them together.
    if (!Prefs().HasKey(PrefKeys::QualityLevel)) {
        ApplySettings(DefaultSettingsConverted);
        return;
    }
    MenuVariablesSimple stored;
    stored.Qualitylevel = Prefs().GetInt(PrefKeys::QualityLevel);
    stored.FPSTarget = Prefs().GetInt(PrefKeys::FPSTarget);
    stored.ShadowResolution = Prefs().GetInt(PrefKeys::ShadowResolution);
    stored.AntiAliaslevel = Prefs().GetInt(PrefKeys::AntiAliasLevel);
    ApplySettings(stored);
}

// Takes the record by value so that the level can be corrected here and the corrected copy kept in
// CurrentSettings.
void GraphicsSettingsMenu::ApplySettings(MenuVariablesSimple settings) {
    isApplying = true;
    // A level this engine does not have (an old store, a template written for more levels) would
    // leave the engine and the record disagreeing: keep it to the nearest level there is.
    int last = QualityLevelCount() - 1;
    if (settings.Qualitylevel < 0 || settings.Qualitylevel > last) {
        // With six levels, last is 5: a stored 9 becomes 5 and -1 becomes 0. The engine must have
        // at least one level, or the clamp has no valid range.
        int kept = std::clamp(settings.Qualitylevel, 0, last);
        Log::Warning("[GraphicsSettingsMenu] Quality level {} does not exist (0 to {}); {} is used",
                     settings.Qualitylevel, last, kept);
        settings.Qualitylevel = kept;
    }
    // The level goes first because it brings its own shadow and anti-aliasing choices, which the
    // calls below then replace with the record's.
    QualitySettings::SetQualityLevel(settings.Qualitylevel);
    Show(qualityLevelText, QualitySettings::names()[static_cast<std::size_t>(settings.Qualitylevel)]);
    Show(fpsTargetText, std::to_string(settings.FPSTarget));
    QualitySettings::SetTargetFrameRate(settings.FPSTarget);
    ApplyAntiAliasing(settings.AntiAliaslevel);
    ApplyShadowResolution(settings.ShadowResolution);
    CurrentSettings = settings;
    // Still under isApplying: if setting the toggle calls UI_ToggleMirror, that call must not flip
    // isMirror.
    if (mirrorToggle) mirrorToggle->SetIsOn(isMirror);
    isApplying = false;
}

void GraphicsSettingsMenu::ShowFPSTarget() { Show(fpsTargetText, std::to_string(CurrentSettings.FPSTarget)); }

// Expects a sample count, not the designer's index. For a count such as 3 the engine is still
// called, but the label keeps its previous text.
void GraphicsSettingsMenu::ApplyAntiAliasing(int samples) {
    const char* label = nullptr;
    switch (samples) {
        case 0: label = "Off"; break;
        case 2: label = "2x"; break;
        case 4: label = "4x"; break;
        case 8: label = "8x"; break;
        default: break;
    }
    // The engine takes another count to the nearest one it has; the text names only the four.
    QualitySettings::SetAntiAliasing(samples);
    if (label) Show(antiAliasingText, label);
}

// The index picks both the engine's value and the label, so 2 shows "High". An index outside the
// table changes neither.
void GraphicsSettingsMenu::ApplyShadowResolution(int resolution) {
    static constexpr const char* kLabels[] = {"low", "Medium", "High", "Very High"};
    if (resolution < 0 || resolution > 3) return;
    QualitySettings::SetShadowResolution(static_cast<ShadowResolution>(resolution));
    Show(shadowResolutionText, kLabels[resolution]);
}

// Takes a step, not a level. With six levels, level 3 and +1 give 4, while level 5 and +1 stay at
// 5 and return early.
void GraphicsSettingsMenu::UI_SetQualityLevel(int addSubtract) {
    if (isApplying) return;
    int level = std::clamp(CurrentSettings.Qualitylevel + addSubtract, 0, QualityLevelCount() - 1);
    if (level == QualitySettings::GetQualityLevel()) return;
    // The level's own shadow and anti-aliasing choices would override the player's: re-apply all four.
    MenuVariablesSimple next = CurrentSettings;
    next.Qualitylevel = level;
    ApplySettings(next);
}

// Moves the target by a step and holds it between 30 and 60: 55 + 10 gives 60, and 30 - 10 gives
// 30.
void GraphicsSettingsMenu::UI_SetFPSTarget(int addSubtract) {
    if (isApplying) return;
    int target = std::min(CurrentSettings.FPSTarget + addSubtract, kMaxFPSTarget);
    if (target <= kMinFPSTarget) target = kMinFPSTarget;
    CurrentSettings.FPSTarget = target;
    QualitySettings::SetTargetFrameRate(target);
    ShowFPSTarget();
}

// Unlike the two handlers above, this takes the new value itself, an index from 0 to 3.
void GraphicsSettingsMenu::UI_SetShadowResolution(int shadowResolution) {
    if (isApplying) return;
    CurrentSettings.ShadowResolution = shadowResolution;
    ApplyShadowResolution(shadowResolution);
}

// Takes the sample count to use, so 4x is passed as 4 and not as index 2.
void GraphicsSettingsMenu::UI_SetAntiAliasing(int antiAliaslevel) {
    if (isApplying) return;
    CurrentSettings.AntiAliaslevel = antiAliaslevel;
    ApplyAntiAliasing(antiAliaslevel);
}

// Flips the flag without looking at the toggle, so the two must start out equal; ApplySettings
// sees to that.
void GraphicsSettingsMenu::UI_ToggleMirror() {
    if (isApplying) return;
    isMirror = !isMirror;
}

// Restores the four values of the record. isMirror is not part of it and keeps its state, and the
// store is unchanged until the next save.
void GraphicsSettingsMenu::UI_ResetToDefault() {
    if (isApplying) return;
    ApplySettings(DefaultSettingsConverted);
}

void GraphicsSettingsMenu::UI_SaveSettings() {
    if (isApplying) return;
    SaveMenuVariables();
}

// Before Awake has finished, CurrentSettings may still hold zeros, and writing them would replace
// the player's saved values; initiated prevents that.
void GraphicsSettingsMenu::SaveMenuVariables() {
    if (!initiated) return;
    Prefs().SetInt(PrefKeys::QualityLevel, CurrentSettings.Qualitylevel);
    Prefs().SetInt(PrefKeys::FPSTarget, CurrentSettings.FPSTarget);
    Prefs().SetInt(PrefKeys::ShadowResolution, CurrentSettings.ShadowResolution);
    Prefs().SetInt(PrefKeys::AntiAliasLevel, CurrentSettings.AntiAliaslevel);
    Prefs().SetInt(PrefKeys::Mirror, isMirror ? 1 : 0);
}

// The three records are written out by hand as nested objects, because the inspected list holds
// only references and flags.
void GraphicsSettingsMenu::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    InspectRecord(inspector, "DefaultSettings", DefaultSettings.Qualitylevel, DefaultSettings.FPSTarget,
                  DefaultSettings.ShadowResolution, DefaultSettings.AntiAliaslevel);
    InspectRecord(inspector, "DefaultSettingsConverted", DefaultSettingsConverted.Qualitylevel,
                  DefaultSettingsConverted.FPSTarget, DefaultSettingsConverted.ShadowResolution,
                  DefaultSettingsConverted.AntiAliaslevel);
    InspectRecord(inspector, "CurrentSettings", CurrentSettings.Qualitylevel, CurrentSettings.FPSTarget,
                  CurrentSettings.ShadowResolution, CurrentSettings.AntiAliaslevel);
    inspector.Bind("UI_SetQualityLevel", this, &GraphicsSettingsMenu::UI_SetQualityLevel);
    inspector.Bind("UI_SetFPSTarget", this, &GraphicsSettingsMenu::UI_SetFPSTarget);
    inspector.Bind("UI_SetShadowResolution", this, &GraphicsSettingsMenu::UI_SetShadowResolution);
    inspector.Bind("UI_SetAntiAliasing", this, &GraphicsSettingsMenu::UI_SetAntiAliasing);
    inspector.Bind("UI_ToggleMirror", this, &GraphicsSettingsMenu::UI_ToggleMirror);
    inspector.Bind("UI_ResetToDefault", this, &GraphicsSettingsMenu::UI_ResetToDefault);
    inspector.Bind("UI_SaveSettings", this, &GraphicsSettingsMenu::UI_SaveSettings);
}

}  // namespace kv
