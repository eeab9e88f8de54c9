/*
 * Start decides from debugOn whether the report text and the clear-save object are visible, and if
 * so starts a coroutine that rebuilds the report at a fixed interval. DebugReport gathers current
 * quality, screen and mixer values on each call and keeps nothing between calls. Separately from
 * the debug switch, Update keeps the two audio sources playing.
 */
#include "game/settings/DebugMenu.h"

#include "platform/rendering.h"
#include "platform/ui.h"

#include <fmt/format.h>

namespace kv {

namespace {
const char* ShadowResolutionName(ShadowResolution r) {
    switch (r) {
        case ShadowResolution::Low: return "Low";
        case ShadowResolution::Medium: return "Medium";
        case ShadowResolution::High: return "High";
        case ShadowResolution::VeryHigh: return "VeryHigh";
    }
    // Reached only for a value outside the named enumerators.
    return "Unknown";
}

const char* AnisotropicName(AnisotropicFiltering mode) {
    switch (mode) {
        case AnisotropicFiltering::Disable: return "Disable";
        case AnisotropicFiltering::Enable: return "Enable";
        case AnisotropicFiltering::ForceEnable: return "ForceEnable";
    }
    return "Disable";
}

// Restarts a source that has stopped, but leaves a disabled or inactive one alone and does not
// interrupt one that is playing.
void KeepPlaying(const Ref<AudioSource>& source) {
    if (source && source->isActiveAndEnabled() && !source->isPlaying()) source->Play();
}
}  // namespace

// debugOn is read only here, so changing it later neither shows the objects nor starts or stops
// the refresh.
void DebugMenu::Start() {
    if (debugText) debugText->gameObject()->SetActive(debugOn);
    if (clearSaveObj) clearSaveObj->SetActive(debugOn);
    if (debugOn) StartCoroutine(Refresh());
}

Sequence DebugMenu::Refresh() {
    // Has no exit of its own; the wait hands control back between reports, and without it the loop
    // would never yield.
    for (;;) {
        if (debugText) debugText->SetText(DebugReport());
        co_await Wait(kRefreshSeconds);
    }
}

// Checked on every update, so a clip that ends is started again even if its source is not set to
// loop.
void DebugMenu::Update() {
    KeepPlaying(fxsAudio);
    KeepPlaying(musicAudio);
}

// Builds one line per setting, with the value first and its label after the colon.
std::string DebugMenu::DebugReport() const {
    // Gives the raw dB value, or "-" when there is no mixer or it does not know the parameter. The
    // names passed below must match those AudioSettingsMenu sets.
    auto volume = [this](std::string_view parameter) {
        float db = 0.0f;
        if (!masterMixer || !masterMixer->GetFloat(parameter, db)) return std::string("-");
        return fmt::format("{}", db);
    };
    const auto& names = QualitySettings::names();
    int level = QualitySettings::GetQualityLevel();
    std::string report = "Engine Settings\n";
    // The level is used as an index only when it lies within the names; with three names, level 5
    // is printed as "5".
    report += (level >= 0 && level < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(level)]
                                                                     : std::to_string(level)) +
              " : Quality\n";
    report += fmt::format("{} x {} : Resolution\n", Screen::width(), Screen::height());
    report += std::string(ShadowResolutionName(QualitySettings::shadowResolution())) + " : ShadorResolution\n";
    report += std::string(Screen::FullScreenModeName(Screen::fullScreenMode())) + " : ScreenMode\n";
    report += fmt::format("{} : Vsync\n", QualitySettings::vSyncCount());
    report += fmt::format("{} : AA\n", QualitySettings::antiAliasing());
    report += fmt::format("{} : TextureQuality\n", QualitySettings::globalTextureMipmapLimit());
    report += std::string(AnisotropicName(QualitySettings::anisotropicFiltering())) + " : AnisoFilteringMode\n";
    report += volume("mainVolume") + " : Vol Main\n";
    report += volume("fxVolume") + " : Vol FXs\n";
    report += volume("musicVolume") + " : Vol Music\n";
    // The output mixes to two channels.
    report += "Stereo : SpeakerMode\n";
    return report;
}

void DebugMenu::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Field("masterMixer", masterMixer ? masterMixer->name() : std::string());
}

}  // namespace kv
