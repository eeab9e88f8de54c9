/*
 * Drives the settings menus through console script commands and checks the JSON they return. The
 * single test boots the game, changes and saves graphics and audio settings, deletes saved
 * settings, then reads back components, preferences and the live quality setting. In its script
 * just the `get` and `pref` lines produce output, five in all, and the checks pick entries by
 * position, so another reading command in the middle shifts the indices after it.
 */
#include "tests/support/GameFixture.h"

#include "platform/rendering.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace kv {
namespace {

using nlohmann::json;

class SettingsConsole : public test::GameFixture {
protected:
    static json Fields(const json& object, std::string_view type) {
        for (const auto& c : object["components"])
            if (c["type"] == type) return c["fields"];
        return nullptr;
    }
};

TEST_F(SettingsConsole, TheScreensAreSetSavedInspectedAndResetFromAScript) {
    Boot();
    auto out = RunScript(R"(
        wait 10.6
        call CanvasMenu GraphicsSettingsMenu UI_SetFPSTarget 20
        call CanvasMenu GraphicsSettingsMenu UI_SetShadowResolution 3
        call CanvasMenu GraphicsSettingsMenu UI_SaveSettings
        call CanvasMenu AudioSettingsMenu UI_SetFXsVolume 0.5
        call CanvasMenu AudioSettingsMenu UI_ToggleMute
        call CanvasMenu AudioSettingsMenu UI_SaveSettings
        get CanvasMenu
        pref get FPSTarget
        call CanvasMenu/SoundPanel/DebugPanel GameMenuController DeleteSavedSettings
        pref has Qualitylevel
        pref has fxVolume
        get SoundManager
    )");
    ASSERT_EQ(out.size(), 5u);
    json graphics = Fields(out[0], "GraphicsSettingsMenu");
    // The script passes 20, yet the target reads 50, so the argument is not stored as it stands.
    // Saving wrote the same 50 to the preference in out[1].
    EXPECT_EQ(graphics["CurrentSettings"]["FPSTarget"], 50);
    EXPECT_EQ(graphics["CurrentSettings"]["ShadowResolution"], 3);
    EXPECT_EQ(graphics["DefaultSettings"]["Qualitylevel"], 2);
    EXPECT_EQ(graphics["fpsTargetText"], "CanvasMenu/SettingPanel/FPSTargetText");
    json audio = Fields(out[0], "AudioSettingsMenu");
    EXPECT_EQ(audio["isMuted"], true);
    EXPECT_FLOAT_EQ(audio["currentFXsVolume"].get<float>(), 0.5f);
    EXPECT_EQ(audio["masterMixer"], "MasterMixer");
    EXPECT_EQ(out[1]["value"], 50);
    // The delete removes the graphics key and leaves the audio one, so the two menus' saved values
    // do not share a fate.
    EXPECT_EQ(out[2]["has"], false);
    EXPECT_EQ(out[3]["has"], true);
    json sound = Fields(out[4], "SoundManager");
    EXPECT_EQ(sound["current"], "SoundManager");
    EXPECT_EQ(sound["clickClip"], "Click");
    // The applied shadow resolution, index 3, outlives the deletion of the saved settings.
    EXPECT_EQ(QualitySettings::shadowResolution(), ShadowResolution::VeryHigh);
}

}  // namespace
}  // namespace kv
