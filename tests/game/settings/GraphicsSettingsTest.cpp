/*
 * Exercises the graphics settings screen from stored preferences through the engine's quality
 * settings to the labels the player reads. A test usually fills the store, boots the menu so that
 * the screen loads and applies the values, then calls the screen's handlers or taps its controls
 * and compares four places: the screen's current settings, the engine, the label and the store.
 * Changes reach the engine at once but the store only on saving. Anything written to the store
 * must therefore be there before the boot or a reopening of the menu, since that is when it is
 * read.
 */
#include "tests/support/GameFixture.h"

#include "game/settings/GameMenuController.h"
#include "game/settings/GraphicsSettingsMenu.h"
#include "platform/rendering.h"

namespace kv {
namespace {

class GraphicsSettings : public test::GameFixture {
protected:
    GraphicsSettingsMenu* screen() { return Get<GraphicsSettingsMenu>("CanvasMenu"); }
    std::string Shown(const char* text) { return Get<Text>("CanvasMenu/SettingPanel/" + std::string(text))->text(); }
    /// The settings screen as the next visit to the menu creates it.
    void Reopen() { ASSERT_TRUE(engine->LoadSceneNow("Menu")); }
    // Writes the raw keys without going through the screen, so values its buttons cannot produce
    // can be stored too. Call it before Boot. The last argument is a sample count such as 8, not
    // an index.
    void StoreGraphics(int quality, int fps, int shadows, int aa) {
        Prefs().SetInt("Qualitylevel", quality);
        Prefs().SetInt("FPSTarget", fps);
        Prefs().SetInt("ShadowResolution", shadows);
        Prefs().SetInt("AntiAliaslevel", aa);
    }
};

TEST_F(GraphicsSettings, FreshStoreAppliesTheTemplateDefaultsWhenTheMenuOpens) {
    Boot();
    ASSERT_NE(screen(), nullptr);
    EXPECT_TRUE(screen()->initiated);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(QualitySettings::targetFrameRate(), 30);
    EXPECT_EQ(QualitySettings::shadowResolution(), ShadowResolution::Medium);
    EXPECT_EQ(QualitySettings::antiAliasing(), 2);
    EXPECT_EQ(Shown("QualityLevelText"), "High");
    EXPECT_EQ(Shown("FPSTargetText"), "30");
    EXPECT_EQ(Shown("ShadowResolutionText"), "Medium");
    EXPECT_EQ(Shown("AntiAliasingText"), "2x");
    EXPECT_FALSE(Prefs().HasKey("Qualitylevel")) << "nothing is stored until the player saves";
}

TEST_F(GraphicsSettings, StoredValuesAreReadBackAndApplied) {
    StoreGraphics(0, 45, 3, 8);
    Prefs().SetInt("mirror", 1);
    Boot();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(QualitySettings::targetFrameRate(), 45);
    EXPECT_EQ(QualitySettings::shadowResolution(), ShadowResolution::VeryHigh) << "the player's choice beats the level's";
    EXPECT_EQ(QualitySettings::antiAliasing(), 8);
    EXPECT_EQ(Shown("QualityLevelText"), "Low");
    EXPECT_EQ(Shown("ShadowResolutionText"), "Very High");
    EXPECT_EQ(Shown("AntiAliasingText"), "8x");
    EXPECT_TRUE(screen()->isMirror);
    // The toggle has to match the stored value as well, and setting it fires its change event. If
    // that event flipped the flag again, the mirrors would end up off.
    EXPECT_TRUE(Get<Toggle>("CanvasMenu/SettingPanel/MirrorToggle")->isOn());
    EXPECT_TRUE(screen()->isMirror) << "the toggle's own change event is ignored while applying";
}

TEST_F(GraphicsSettings, FrameRateTargetStaysWithinThirtyAndSixty) {
    Boot();
    struct Case {
        int from, step, expected;
    };
    // The sum is clamped rather than refused: 55 + 10 = 65 becomes 60, and 35 - 10 = 25 becomes
    // 30. The last two pairs show that a step at a limit stays there and that one inside the range
    // is taken whole.
    const Case cases[] = {{55, 10, 60}, {35, -10, 30}, {40, 10, 50}, {60, 10, 60}, {30, -10, 30}, {50, -10, 40}};
    for (const Case& c : cases) {
        // Sets the starting value directly, so each case is independent of the one before and can
        // begin at numbers like 55 that steps of ten from 30 never reach.
        screen()->CurrentSettings.FPSTarget = c.from;
        screen()->UI_SetFPSTarget(c.step);
        std::string label = std::to_string(c.from) + " + " + std::to_string(c.step);
        EXPECT_EQ(screen()->CurrentSettings.FPSTarget, c.expected) << label;
        EXPECT_EQ(QualitySettings::targetFrameRate(), c.expected) << label;
        EXPECT_EQ(Shown("FPSTargetText"), std::to_string(c.expected)) << label;
    }
}

TEST_F(GraphicsSettings, QualityBelowZeroReappliesNothingAndAChangeReappliesAllFour) {
    StoreGraphics(0, 30, 3, 8);
    Boot();
    // Something else moved the engine's shadows; a refused step must not put them back.
    QualitySettings::SetShadowResolution(ShadowResolution::Low);
    // The level is already 0, so the step would give -1. It is dropped before anything is applied,
    // which leaves the foreign Low shadows as the evidence.
    screen()->UI_SetQualityLevel(-1);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(QualitySettings::shadowResolution(), ShadowResolution::Low);

    // Switching levels lets the engine load that level's own shadows and anti-aliasing, so the
    // player's choices have to be applied again after the switch.
    screen()->UI_SetQualityLevel(1);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(screen()->CurrentSettings.Qualitylevel, 1);
    EXPECT_EQ(Shown("QualityLevelText"), "Medium");
    EXPECT_EQ(QualitySettings::shadowResolution(), ShadowResolution::VeryHigh) << "the chosen shadows come back";
    EXPECT_EQ(QualitySettings::antiAliasing(), 8) << "the level's own anti-aliasing does not win";

    // Unlike a step below zero, one past the top is clamped: 1 + 5 = 6 ends at level 2.
    screen()->UI_SetQualityLevel(5);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2) << "kept to the last level";
}

TEST_F(GraphicsSettings, AShadowValueOutsideItsRangeIsStoredButChangesNothing) {
    Boot();
    // Valid values run from 0 to 3, very high, so 4 is the first one past the end. The setting
    // keeps it while the engine and the label stay at the default Medium.
    screen()->UI_SetShadowResolution(4);
    EXPECT_EQ(screen()->CurrentSettings.ShadowResolution, 4);
    EXPECT_EQ(QualitySettings::shadowResolution(), ShadowResolution::Medium);
    EXPECT_EQ(Shown("ShadowResolutionText"), "Medium");

    screen()->UI_SaveSettings();
    EXPECT_EQ(Prefs().GetInt("ShadowResolution"), 4);
}

TEST_F(GraphicsSettings, AnAntiAliasingCountOutsideTheFourIsStoredAndTheEngineTakesTheNearest) {
    Boot();
    struct Case {
        int asked;
        int engine;
    };
    // Halfway between two counts the higher one is taken.
    for (Case c : {Case{3, 4}, Case{1, 2}, Case{5, 4}, Case{6, 8}, Case{7, 8}, Case{16, 8}, Case{-2, 0}}) {
        SCOPED_TRACE(c.asked);
        // Puts a known count and the label "2x" in place first, so an unchanged label after the
        // odd request can be told from one that was rewritten.
        screen()->UI_SetAntiAliasing(2);
        screen()->UI_SetAntiAliasing(c.asked);
        EXPECT_EQ(screen()->CurrentSettings.AntiAliaslevel, c.asked);
        // 5 is one away from 4 and three from 8, so it gives 4, while 6 is two from either and
        // goes up to 8. Values beyond the ends stop there: 16 gives 8 and -2 gives 0.
        EXPECT_EQ(QualitySettings::antiAliasing(), c.engine);
        EXPECT_EQ(Shown("AntiAliasingText"), "2x") << "the text names only 0, 2, 4 and 8";
    }
    screen()->UI_SaveSettings();
    // The loop's last request was -2, and it is saved as asked, not as the 0 the engine used.
    EXPECT_EQ(Prefs().GetInt("AntiAliaslevel"), -2);

    // Stored so, it is applied so when the screen opens again.
    Reopen();
    EXPECT_EQ(QualitySettings::antiAliasing(), 0);
}

TEST_F(GraphicsSettings, AStoredQualityTheEngineLacksIsKeptToItsLevels) {
    StoreGraphics(9, 30, 1, 2);
    Boot();
    EXPECT_TRUE(Logged("Quality level 9 does not exist"));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    // The corrected level replaces the 9 in the screen's own settings too, so later steps count
    // from 2.
    EXPECT_EQ(screen()->CurrentSettings.Qualitylevel, 2);
    EXPECT_EQ(Shown("QualityLevelText"), "High");
}

TEST_F(GraphicsSettings, ConvertedDefaultsMapTheAntiAliasingIndexToSamples) {
    struct Case {
        int index, samples;
    };
    // Here the field holds an index into 0, 2, 4 and 8 samples: index 3 becomes 8. An index off
    // either end, such as 4 or -1, means no anti-aliasing instead of the nearest entry.
    for (Case c : {Case{0, 0}, Case{1, 2}, Case{2, 4}, Case{3, 8}, Case{4, 0}, Case{-1, 0}}) {
        MenuVariables defaults;
        defaults.AntiAliaslevel = c.index;
        EXPECT_EQ(GraphicsSettingsMenu::Convert(defaults).AntiAliaslevel, c.samples) << c.index;
    }
    MenuVariables badShadows;
    badShadows.ShadowResolution = 7;
    // An unknown shadow value in the defaults falls back to 0, whereas the handler for a player's
    // change keeps such a value.
    EXPECT_EQ(GraphicsSettingsMenu::Convert(badShadows).ShadowResolution, 0);
    EXPECT_EQ(GraphicsSettingsMenu::Convert(MenuVariables{}).FPSTarget, 30);
}

TEST_F(GraphicsSettings, TheScreensControlsSetSaveAndResetAsTapped) {
    BootAndWait();
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonSetting"));
    // Starting from the defaults, quality goes from 2 to 1 and two steps of ten take the frame
    // rate from 30 to 50.
    for (const char* control : {"ButtonQualityDown", "ButtonFPSUp", "ButtonFPSUp", "ButtonShadowHigh", "ButtonAA4x",
                                "MirrorToggle"})
        ASSERT_TRUE(Tap(std::string("CanvasMenu/SettingPanel/") + control)) << control;
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(QualitySettings::targetFrameRate(), 50);
    EXPECT_EQ(QualitySettings::shadowResolution(), ShadowResolution::High);
    EXPECT_EQ(QualitySettings::antiAliasing(), 4);
    EXPECT_TRUE(screen()->isMirror);
    EXPECT_FALSE(Prefs().HasKey("Qualitylevel")) << "applied at once, stored only by saving";

    ASSERT_TRUE(Tap("CanvasMenu/SettingPanel/Header/ButtonSave"));
    EXPECT_EQ(Prefs().GetInt("Qualitylevel"), 1);
    EXPECT_EQ(Prefs().GetInt("FPSTarget"), 50);
    EXPECT_EQ(Prefs().GetInt("ShadowResolution"), 2);
    EXPECT_EQ(Prefs().GetInt("AntiAliaslevel"), 4);
    EXPECT_EQ(Prefs().GetInt("mirror"), 1);

    ASSERT_TRUE(Tap("CanvasMenu/SettingPanel/ButtonReset"));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(QualitySettings::targetFrameRate(), 30);
    EXPECT_TRUE(screen()->isMirror) << "the reset leaves the mirrors alone";
    EXPECT_EQ(Prefs().GetInt("FPSTarget"), 50) << "resetting does not save";
    ASSERT_TRUE(Tap("CanvasMenu/SettingPanel/Header/ButtonClose"));
    EXPECT_FALSE(Active("CanvasMenu/SettingPanel"));
}

TEST_F(GraphicsSettings, AfterTheDebugClearTheScreenShowsTheDefaultsAndLeavesTheRestUnread) {
    StoreGraphics(0, 60, 3, 8);
    Prefs().SetInt("mirror", 1);
    Prefs().SetFloat("antiAliasSlider", 0.5f);
    Prefs().SetFloat("RenderScale", 0.75f);
    BootAndWait();
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonSound"));
    // The clear removes quality and anti-aliasing but leaves the frame rate and shadow keys
    // behind, so the store holds only half of the group.
    ASSERT_TRUE(Tap("CanvasMenu/SoundPanel/DebugPanel/ButtonClearSave"));

    for (const char* gone : {"Qualitylevel", "antiAliasSlider", "RenderScale", "AntiAliaslevel"})
        EXPECT_FALSE(Prefs().HasKey(gone)) << gone;
    for (const char* kept : {"FPSTarget", "ShadowResolution", "mirror"}) EXPECT_TRUE(Prefs().HasKey(kept)) << kept;
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0) << "the run keeps what was applied";

    Reopen();
    // With part of the group gone, the screen takes the defaults for all four values instead of
    // mixing them with the leftovers. That is why the stored 60 does not come back.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(QualitySettings::targetFrameRate(), 30) << "FPSTarget is stored but not read";
    EXPECT_EQ(QualitySettings::shadowResolution(), ShadowResolution::Medium) << "ShadowResolution is stored but not read";
    EXPECT_EQ(Shown("FPSTargetText"), "30");
    EXPECT_TRUE(screen()->isMirror) << "mirror is read on its own";
}

}  // namespace
}  // namespace kv
