/*
 * Follows the loading manager through the start-up, the change to the play scene and the return to
 * the menu. The manager is created by the menu scene, survives scene changes, and owns the
 * progress ring, the status line and the screen fade. The tests step the engine frame by frame and
 * compare these with simulated time, so the figures depend on a fixed step of a sixtieth of a
 * second. The start-up runs once per launch, and later loads reuse the same manager with a shorter
 * ramp.
 */
#include "tests/support/GameFixture.h"

#include <gmock/gmock.h>

namespace kv {
namespace {

using ::testing::ElementsAre;

class Loading : public test::GameFixture {
protected:
    // Null until the menu scene has been loaded, which the last test relies on.
    LoadingManager* lm() { return LoadingManager::Instance(); }
};

TEST_F(Loading, StartUpStatusLineFollowsTheRing) {
    Boot();
    ASSERT_NE(lm(), nullptr);
    // The lists begin with the state before the first frame, so index 0 is the scene's own text
    // and the checks below start at 1.
    std::vector<std::string> statuses{lm()->loadingInfo->text()};
    std::vector<float> fillAtChange{lm()->circle->fillAmount()};
    float previousFill = 0;
    std::vector<float> fillBeforeChange{0};
    // Stops just short of the eight seconds at which the panel closes.
    while (Time::time() < 7.9f) {
        // Has to be read before the tick, since it stands for the last frame on which the old
        // status was still correct.
        previousFill = lm()->circle->fillAmount();
        engine->Tick();
        if (lm()->loadingInfo->text() != statuses.back()) {
            statuses.push_back(lm()->loadingInfo->text());
            fillAtChange.push_back(lm()->circle->fillAmount());
            fillBeforeChange.push_back(previousFill);
        }
    }
    // At 0 % the line keeps the scene's text.
    EXPECT_THAT(statuses, ElementsAre("Starting...", "Loading...", "Preparing...", "Please wait...", "Complete"));
    const float thresholds[] = {0.0f, 0.01f, 0.34f, 0.68f, 0.98f};
    for (std::size_t i = 1; i < statuses.size(); ++i) {
        EXPECT_GE(fillAtChange[i] + 1e-6f, thresholds[i]) << statuses[i];
        // Together with the check above, this pins each change to the first frame that reaches its
        // threshold. "Preparing...", for example, needs a ring below 0.34 on one frame and at
        // least 0.34 on the next.
        EXPECT_LT(fillBeforeChange[i], thresholds[i]) << statuses[i];
    }
    EXPECT_TRUE(lm()->LoadingPanel->activeSelf());
    // The ad is requested only once the ring is full, so nothing may be logged yet.
    EXPECT_FALSE(Logged("App open ad is not ready yet."));

    engine->RunFor(0.2);  // past 8 s: full ring, the app-open ad asked for, the panel gone
    EXPECT_FLOAT_EQ(lm()->circle->fillAmount(), 1.0f);
    EXPECT_FALSE(lm()->LoadingPanel->activeSelf());
    EXPECT_EQ(CountLogged("App open ad is not ready yet."), 1);
    EXPECT_GT(lm()->screenFade->color().a, 0.8f) << "the fade to the menu starts opaque";
    engine->RunFor(2.1);
    EXPECT_LE(lm()->screenFade->color().a, 0.0f);
}

TEST_F(Loading, PlaySceneThatLoadsAtOnceStillRampsForAboutThreeSeconds) {
    BootAndWait();
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonPlay"));
    EXPECT_EQ(Prefs().GetString("GameType"), "Offline");
    // Taken before the first frame of the load, so the measured ramp includes that frame.
    double start = Time::timeAsDouble();
    engine->TickFrames(3);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Play") << "the scene is there long before the ring is full";
    EXPECT_TRUE(lm()->prossesLoading);
    EXPECT_TRUE(lm()->LoadingPanel->activeSelf());
    ASSERT_TRUE(engine->RunUntil([&] { return !lm()->prossesLoading; }, 600));
    double ramp = Time::timeAsDouble() - start;
    // The ring fills at 0.3 per second, which takes 1 / 0.3, about 3.33 seconds. The tolerance of
    // 0.05 is three frames.
    EXPECT_NEAR(ramp, 1.0 / 0.3, 0.05);
    EXPECT_FALSE(lm()->LoadingPanel->activeSelf());
    // The ring and the percentage are reset when the load ends, but the status text is left alone,
    // so the next load begins with "Complete" still on the line.
    EXPECT_FLOAT_EQ(lm()->circle->fillAmount(), 0.0f);
    EXPECT_EQ(lm()->percent->text(), "0%");
    EXPECT_EQ(lm()->loadingInfo->text(), "Complete") << "a full ring ends on the last status";
    engine->RunFor(1.1);
    EXPECT_LE(lm()->screenFade->color().a, 0.0f) << "the view fades in over a second";
}

TEST_F(Loading, PlayLoadStatusLineFollowsItsOwnRing) {
    BootAndWait();
    ASSERT_EQ(lm()->loadingInfo->text(), "Complete") << "the start-up's last status";
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonPlay"));
    std::vector<std::string> statuses;
    // A negative value means that "Complete" has not been seen yet. If it never appears, the final
    // check fails.
    float fillAtComplete = -1;
    // The time limit ends the loop if the load never finishes.
    while (lm()->prossesLoading && Time::time() < 60.0f) {
        engine->Tick();
        // On the finishing frame the ring is already back at zero, so reading it there would pair
        // "Complete" with an empty ring.
        if (!lm()->prossesLoading) break;
        const std::string& status = lm()->loadingInfo->text();
        if (statuses.empty() || status != statuses.back()) statuses.push_back(status);
        if (status == "Complete" && fillAtComplete < 0) fillAtComplete = lm()->circle->fillAmount();
    }
    EXPECT_THAT(statuses, ElementsAre("Loading...", "Preparing...", "Please wait...", "Complete"));
    EXPECT_GE(fillAtComplete, 0.98f) << "\"Complete\" only beside a full ring";
}

TEST_F(Loading, SecondMenuEntryShowsNoStartUpAndKeepsOneManager) {
    BootAndWait();
    // Kept to show later that the manager is the same object, not an equal replacement.
    LoadingManager* first = lm();
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonPlay"));
    ASSERT_TRUE(engine->RunUntil([&] { return !lm()->prossesLoading; }, 600));
    engine->RunFor(1.1);

    ASSERT_TRUE(Tap("CanvasOffline/ButtonMenu"));
    // An interstitial that is not ready does not hold up the way back to the menu.
    EXPECT_TRUE(Logged("Interstitial ad is not ready yet."));
    engine->Tick();
    EXPECT_GT(lm()->screenFade->color().a, 0.0f) << "the screen fades to opaque on the way back";
    ASSERT_TRUE(engine->RunUntil([] { return SceneManager::GetActiveScene().name() == "Menu"; }, 60));
    EXPECT_EQ(lm(), first);
    EXPECT_EQ(FindObjectsOfType<LoadingManager>(true).size(), 1u) << "the menu's own copy destroyed itself";
    // Nine seconds of frames, longer than the eight-second start-up, so a second start-up could
    // not slip past unseen.
    for (int frame = 0; frame < 9 * 60; ++frame) {
        engine->Tick();
        ASSERT_FALSE(lm()->LoadingPanel->activeSelf()) << "no start-up progress the second time";
    }
    EXPECT_EQ(CountLogged("App open ad is not ready yet."), 1) << "the app-open ad is asked for once per launch";
    EXPECT_LE(lm()->screenFade->color().a, 0.0f);
}

TEST_F(Loading, FadesEndOnTheFrameAlphaCrossesTheLimit) {
    BootAndWait();
    lm()->ScreenFadeIn(0.5f);
    // The argument is a rate, not a duration: 0.5 per second over one sixtieth of a second is
    // 1/120. One second later alpha is near 0.51, and it reaches 1 about two seconds after the
    // call.
    EXPECT_FLOAT_EQ(lm()->screenFade->color().a, 1.0f / 120.0f) << "the first step comes at once";
    engine->RunFor(1.0);
    EXPECT_LT(lm()->screenFade->color().a, 1.0f);
    engine->RunFor(1.05);
    EXPECT_GE(lm()->screenFade->color().a, 1.0f);
}

TEST_F(Loading, LogoShowsTheProductName) {
    // Boot without the wait, because the panel holding the logo is hidden again once the start-up
    // ends.
    Boot();
    engine->Tick();  // the start-up shows the panel the logo lives in
    EXPECT_FALSE(At("LoadingManager/LoadingCanvas/LoadingPanel/Logo/LogoPicture")->activeSelf());
    auto* title = Get<Text>("LoadingManager/LoadingCanvas/LoadingPanel/Logo/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->gameObject()->activeSelf());
    EXPECT_EQ(title->text(), "Kestrovan");
}

TEST_F(Loading, SceneLoadingWithoutAManagerLogsAndStays) {
    // Opening the play scene directly skips the menu, which is where the manager comes from.
    OpenPlay("Offline");
    ASSERT_EQ(LoadingManager::Instance(), nullptr);
    ASSERT_TRUE(Tap("CanvasOffline/ButtonMenu"));
    EXPECT_TRUE(Logged("[SceneLoading] No LoadingManager"));
    // A few frames give a scene change the chance to happen, so staying in "Play" means something.
    engine->TickFrames(5);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Play");
}

}  // namespace
}  // namespace kv
