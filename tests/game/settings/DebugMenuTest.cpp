/*
 * Checks the debug text shown in the sound panel, first through the booted game and then on a bare
 * scene built by hand. The booted tests open the panel with a tap, change something in the engine
 * or on a slider, let time run past the text's half-second refresh and read the text back. Because
 * the text lags behind the engine, how long each test runs the clock decides what it may expect.
 * The hand-built scene covers the component with debug off, and the last fixture covers folding
 * the panel.
 */
#include "tests/support/GameFixture.h"

#include "engine/audio/AudioRecorder.h"
#include "game/settings/DebugMenu.h"
#include "game/settings/GraphicsSettingsMenu.h"
#include "platform/audio.h"
#include "platform/rendering.h"

namespace kv {
namespace {

class DebugPanel : public test::GameFixture {
protected:
    // Reads the text as last written; it forces no refresh, so callers must run the engine first.
    std::string Report() { return Get<Text>("CanvasMenu/SoundPanel/DebugPanel/DebugText")->text(); }
};

TEST_F(DebugPanel, ListsTheEngineSettingsAndRefreshesEveryHalfSecond) {
    BootAndWait();
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonSound"));
    engine->Tick();
    const std::string first = Report();
    EXPECT_EQ(first.rfind("Engine Settings\n", 0), 0u);
    for (const char* line : {"High : Quality\n", "1920 x 1080 : Resolution\n", "Medium : ShadorResolution\n",
                             "Windowed : ScreenMode\n", "2 : AA\n", "0 : TextureQuality\n",
                             "ForceEnable : AnisoFilteringMode\n", "0 : Vol Main\n", "0 : Vol FXs\n",
                             "Stereo : SpeakerMode\n"})
        EXPECT_NE(first.find(line), std::string::npos) << line << "in\n" << first;

    Get<GraphicsSettingsMenu>("CanvasMenu")->UI_SetAntiAliasing(8);
    // A quarter second falls inside the refresh period, so the old text must still stand. The
    // further 0.3 s brings the total to 0.55 s, which crosses the half second.
    engine->RunFor(0.25);
    EXPECT_EQ(Report(), first) << "not before the half second is up";
    engine->RunFor(0.3);
    EXPECT_NE(Report().find("8 : AA\n"), std::string::npos);
}

TEST_F(DebugPanel, TheScreenModeTextureLimitAndFilteringLinesFollowTheEngine) {
    BootAndWait();
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonSound"));
    Screen::SetFullScreenMode(FullScreenMode::FullScreenWindow);
    // The argument is a step, not a level: from the default level 2 a step of -2 lands on 0.
    Get<GraphicsSettingsMenu>("CanvasMenu")->UI_SetQualityLevel(-2);  // Low: half-size textures, no filtering
    engine->RunFor(0.6);
    const std::string report = Report();
    for (const char* line : {"Low : Quality\n", "FullScreenWindow : ScreenMode\n", "1 : TextureQuality\n",
                             "Disable : AnisoFilteringMode\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "in\n" << report;
}

TEST_F(DebugPanel, VolumeRowsShowTheMixerLevelInDecibels) {
    BootAndWait();
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonSound"));
    struct Case {
        const char* slider;
        const char* row;
        float value;
        float db;
    };
    // The rows show 20 * log10(value): 0.5 gives -6.0206, 0.1 gives -20 and 0.0001 gives -80.
    const Case cases[] = {
        {"MainVolumeSlider", " : Vol Main\n", 0.5f, -6.0206f},
        {"FXsVolumeSlider", " : Vol FXs\n", 0.1f, -20.0f},
        {"MusicVolumeSlider", " : Vol Music\n", 0.0001f, -80.0f},
    };
    for (const Case& c : cases) {
        Get<Slider>(std::string("CanvasMenu/SoundPanel/") + c.slider)->SetValue(c.value);
        engine->RunFor(0.6);
        const std::string report = Report();
        std::size_t end = report.find(c.row);
        ASSERT_NE(end, std::string::npos) << c.row << "in\n" << report;
        // Each row puts its number before the label, as in "-20 : Vol FXs", so the number runs
        // from just after the previous newline up to the label. If the row came first, rfind would
        // return npos, and adding 1 wraps that to 0, the start of the text.
        std::size_t start = report.rfind('\n', end) + 1;
        EXPECT_NEAR(std::stof(report.substr(start, end - start)), c.db, 1e-3f) << report;
    }
}

TEST_F(DebugPanel, KeepsTheSampleSoundsGoingSoVolumeChangesCanBeHeard) {
    AudioRecorder recorder(*engine);
    BootAndWait();
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonSound"));
    engine->RunFor(2.6);  // the one-second sample ends and starts again, twice
    // Plays begin at about 0, 1 and 2 seconds; the third is still sounding at 2.6 s.
    EXPECT_EQ(recorder.Count("FxSample", "Play"), 3);
    Get<AudioSource>("SoundManager")->Stop();
    engine->Tick();
    EXPECT_TRUE(Get<AudioSource>("SoundManager")->isPlaying()) << "the music sample is restarted too";
}

class DebugOff : public test::SceneFixture {};

TEST_F(DebugOff, WithoutDebugTheTextAndClearButtonHideButTheSamplesStillRestart) {
    AudioRecorder recorder(*engine);
    auto* root = GameObject::Create("Debug");
    auto* text = GameObject::Create("DebugText", root->transform())->AddComponent<Text>();
    auto* clear = GameObject::Create("ButtonClearSave", root->transform());
    auto* fx = GameObject::Create("FXsAudio", root->transform())->AddComponent<AudioSource>();
    // 800 samples at 8000 Hz last 0.1 s, short enough to end many times within the second that is
    // run.
    fx->clip = AudioClip::Create("Sample", std::vector<float>(800, 0.1f), 1, 8000);
    // With no automatic start, the plays counted below come from the menu's restarts.
    fx->playOnAwake = false;
    auto* menu = root->AddComponent<DebugMenu>();
    menu->debugText = text;
    menu->clearSaveObj = clear;
    menu->fxsAudio = fx;
    engine->RunFor(1.0);
    EXPECT_FALSE(text->gameObject()->activeSelf());
    EXPECT_FALSE(clear->activeSelf());
    EXPECT_EQ(text->text(), "");
    // Ten plays would fit back to back; the lower bound leaves room for the gap between a clip's
    // end and the step that notices it.
    EXPECT_GE(recorder.Count("Sample", "Play"), 5) << "a 0.1 s sample restarted through a second";
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

class DebugFold : public test::GameFixture {};

TEST_F(DebugFold, TheDebugButtonFoldsThePanelAwayAndBack) {
    BootAndWait();
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonSound"));
    ASSERT_TRUE(Active("CanvasMenu/SoundPanel/DebugPanel"));
    ASSERT_TRUE(Tap("CanvasMenu/SoundPanel/ButtonDebug"));
    EXPECT_FALSE(Active("CanvasMenu/SoundPanel/DebugPanel"));
    EXPECT_FALSE(Tap("CanvasMenu/SoundPanel/DebugPanel/ButtonClearSave")) << "a folded panel takes no taps";
    ASSERT_TRUE(Tap("CanvasMenu/SoundPanel/ButtonDebug"));
    EXPECT_TRUE(Active("CanvasMenu/SoundPanel/DebugPanel/ButtonClearSave"));
}

}  // namespace
}  // namespace kv
