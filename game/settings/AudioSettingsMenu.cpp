/*
 * Start loads the stored values into the fields, and ApplySettings pushes those fields to the
 * mixer, sliders, labels and toggle. After that the UI_ handlers carry changes the other way, from
 * control to field to mixer, until UI_SaveSettings stores the fields. Two flags guard this
 * traffic: isApplying makes the handlers ignore changes made by the screen itself, and initiated
 * blocks saving until loading is done.
 */
#include "game/settings/AudioSettingsMenu.h"

#include "game/common/PrefKeys.h"
#include "platform/prefs.h"

#include <cmath>
#include <fmt/format.h>

namespace kv {

namespace {
void Show(const Ref<Text>& text, float volume) {
    if (text) text->SetText(AudioSettingsMenu::Percent(volume));
}
}  // namespace

// Full volume 1 gives 0 dB, 0.5 gives about -6 dB and 0.1 gives -20 dB.
float AudioSettingsMenu::ToDecibels(float volume) {
    if (!(volume > 0.0f)) return kMutedDb;  // log10(0) has no finite value; NaN is silence too
    return 20.0f * std::log10(volume);
}

// For example 0.125 becomes 12.5 and shows as "13%".
std::string AudioSettingsMenu::Percent(float volume) {
    // Halves round away from zero, as the "{0:0}" format of the screen's design does.
    return fmt::format("{}%", std::lround(static_cast<double>(volume) * 100.0));
}

void AudioSettingsMenu::Start() {
    LoadMenuVariables();
    initiated = true;
}

void AudioSettingsMenu::LoadMenuVariables() {
    // Without the "muted" key the fields keep their initial values, which are still applied below.
    if (Prefs().HasKey(PrefKeys::Muted)) {
        currentMainVolume = Prefs().GetFloat(PrefKeys::MainVolume, 1.0f);
        currentFXsVolume = Prefs().GetFloat(PrefKeys::FxVolume, 1.0f);
        currentMusicVolume = Prefs().GetFloat(PrefKeys::MusicVolume, 1.0f);
        isMuted = Prefs().GetInt(PrefKeys::Muted) == 1;
    }
    ApplySettings();
}

void AudioSettingsMenu::SetParameter(std::string_view parameter, float db) {
    if (masterMixer) masterMixer->SetFloat(parameter, db);
}

// Mute replaces only the level sent to the mixer; currentMainVolume is untouched, so unmuting
// brings back the former volume.
void AudioSettingsMenu::ApplyMain() {
    SetParameter(kMainVolumeParameter, isMuted ? kMutedDb : ToDecibels(currentMainVolume));
}

void AudioSettingsMenu::ApplySettings() {
    // Setting a slider or toggle can raise its change event. Were the toggle's event to reach
    // UI_ToggleMute unguarded, loading a muted state would flip isMuted straight back.
    isApplying = true;
    struct Channel {
        std::string_view parameter;
        float volume;
        const Ref<Slider>& slider;
        const Ref<Text>& text;
    };
    const Channel channels[] = {
        {kMainVolumeParameter, currentMainVolume, mainVolumeSlider, mainVolumeText},
        {kFxVolumeParameter, currentFXsVolume, fxsVolumeSlider, fxsVolumeText},
        {kMusicVolumeParameter, currentMusicVolume, musicVolumeSlider, musicVolumeText},
    };
    for (const Channel& c : channels) {
        SetParameter(c.parameter, ToDecibels(c.volume));
        if (c.slider) {
            c.slider->SetValue(c.volume);
            // The label follows what the slider actually holds, which may differ from the stored
            // volume because the slider has a minimum above 0.
            Show(c.text, c.slider->value());
        } else {
            Show(c.text, c.volume);
        }
    }
    // Must follow the loop, which has just set the main channel to its unmuted level; this puts
    // the muted level back when isMuted is set.
    ApplyMain();
    if (muteToggle) muteToggle->SetIsOn(isMuted);
    isApplying = false;
}

// Flips the field instead of taking the toggle's state, so it must be called exactly once per
// change to stay in step with the switch.
void AudioSettingsMenu::UI_ToggleMute() {
    if (isApplying) return;
    isMuted = !isMuted;
    ApplyMain();
}

void AudioSettingsMenu::UI_SetMainVolume(float value) {
    if (isApplying) return;
    currentMainVolume = value;
    // While muted, a new volume is only remembered and shown; ApplyMain sends it to the mixer on
    // unmuting.
    if (!isMuted) SetParameter(kMainVolumeParameter, ToDecibels(value));
    Show(mainVolumeText, value);
}

void AudioSettingsMenu::UI_SetFXsVolume(float value) {
    if (isApplying) return;
    currentFXsVolume = value;
    SetParameter(kFxVolumeParameter, ToDecibels(value));
    Show(fxsVolumeText, value);
}

void AudioSettingsMenu::UI_SetMusicVolume(float value) {
    if (isApplying) return;
    currentMusicVolume = value;
    SetParameter(kMusicVolumeParameter, ToDecibels(value));
    Show(musicVolumeText, value);
}

void AudioSettingsMenu::UI_SaveSettings() {
    if (isApplying) return;
    SaveMenuVariables();
}

void AudioSettingsMenu::SaveMenuVariables() {
    // Saving before Start has loaded would overwrite the stored volumes with the initial ones.
    if (!initiated) return;
    // Writing this key is also what makes LoadMenuVariables read the volumes next time.
    Prefs().SetInt(PrefKeys::Muted, isMuted ? 1 : 0);
    Prefs().SetFloat(PrefKeys::MainVolume, currentMainVolume);
    Prefs().SetFloat(PrefKeys::FxVolume, currentFXsVolume);
    Prefs().SetFloat(PrefKeys::MusicVolume, currentMusicVolume);
}

void AudioSettingsMenu::Inspect(Inspector& inspector) {
    // The mixer is shown by name, and as an empty string when there is none.
    inspector.Field("masterMixer", masterMixer ? masterMixer->name() : std::string());
    InspectFields(inspector, *this, inspected);
    inspector.Bind("UI_ToggleMute", this, &AudioSettingsMenu::UI_ToggleMute);
    inspector.Bind("UI_SetMainVolume", this, &AudioSettingsMenu::UI_SetMainVolume);
    inspector.Bind("UI_SetFXsVolume", this, &AudioSettingsMenu::UI_SetFXsVolume);
    inspector.Bind("UI_SetMusicVolume", this, &AudioSettingsMenu::UI_SetMusicVolume);
    inspector.Bind("UI_SaveSettings", this, &AudioSettingsMenu::UI_SaveSettings);
}

}  // namespace kv
