#pragma once
// The sound screen: main, effects and music volumes on the mixer, and a mute switch on the main
// volume. Values apply at once; only saving writes them to the store, and the screen reads them
// back when it starts (the presence of "muted" decides whether they are read).
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"

#include <memory>
#include <string>
#include <string_view>

namespace kv {

class AudioSettingsMenu : public Component {
public:
    /// Exposes "mainVolume", "fxVolume" and "musicVolume" in dB.
    std::shared_ptr<AudioMixer> masterMixer;
    Ref<Text> mainVolumeText;
    Ref<Text> fxsVolumeText;
    Ref<Text> musicVolumeText;
    Ref<Slider> mainVolumeSlider;   ///< 0..1, with a minimum above 0
    Ref<Slider> fxsVolumeSlider;
    Ref<Slider> musicVolumeSlider;
    Ref<Toggle> muteToggle;
    bool isMuted = false;
    float currentMainVolume = 1.0f;   ///< 0..1
    float currentFXsVolume = 1.0f;    ///< 0..1
    float currentMusicVolume = 1.0f;  ///< 0..1
    bool initiated = false;
    bool isApplying = false;

    static constexpr float kMutedDb = -80.0f;
    static constexpr std::string_view kMainVolumeParameter = "mainVolume";
    static constexpr std::string_view kFxVolumeParameter = "fxVolume";
    static constexpr std::string_view kMusicVolumeParameter = "musicVolume";
    /// 20 × log10(v); silence for 0 and below.
    static float ToDecibels(float volume);
    /// "{0:0}%" of a 0..1 value.
    static std::string Percent(float volume);

    void Start() override;

    void UI_ToggleMute();
    void UI_SetMainVolume(float value);
    void UI_SetFXsVolume(float value);
    void UI_SetMusicVolume(float value);
    void UI_SaveSettings();

    void LoadMenuVariables();
    void ApplySettings();
    void SaveMenuVariables();

    void Inspect(Inspector& inspector) override;

private:
    void SetParameter(std::string_view parameter, float db);
    void ApplyMain();

    static constexpr auto inspected = InspectList(
        InspectField("mainVolumeText", &AudioSettingsMenu::mainVolumeText),
        InspectField("fxsVolumeText", &AudioSettingsMenu::fxsVolumeText),
        InspectField("musicVolumeText", &AudioSettingsMenu::musicVolumeText),
        InspectField("mainVolumeSlider", &AudioSettingsMenu::mainVolumeSlider),
        InspectField("fxsVolumeSlider", &AudioSettingsMenu::fxsVolumeSlider),
        InspectField("musicVolumeSlider", &AudioSettingsMenu::musicVolumeSlider),
        InspectField("muteToggle", &AudioSettingsMenu::muteToggle),
        InspectField("isMuted", &AudioSettingsMenu::isMuted),
        InspectField("currentMainVolume", &AudioSettingsMenu::currentMainVolume),
        InspectField("currentFXsVolume", &AudioSettingsMenu::currentFXsVolume),
        InspectField("currentMusicVolume", &AudioSettingsMenu::currentMusicVolume),
        InspectField("initiated", &AudioSettingsMenu::initiated),
        InspectField("isApplying", &AudioSettingsMenu::isApplying));
};

}  // namespace kv
