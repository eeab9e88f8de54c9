/*
 * Plays the ad placements, the consent form and the stored device identifier through a booted
 * game, and checks what is on screen, what is logged and when a reward is paid. A test picks the
 * ad network's fill with UseAds before Boot; without it nothing is filled. Waits are made by
 * stepping the engine, so an ad arrives about one second after it is asked for and a rewarded
 * countdown ends after about five. The DataFolder tests add a real temporary folder that outlives
 * one engine, so a second Launch on it acts as the next run of the game.
 */
#include "tests/support/GameFixture.h"

#include "game/ads/AppOpen.h"
#include "game/ads/GoogleUMP.h"
#include "game/ads/ImmersiveAdMenu.h"
#include "game/ads/RewardedAdPlay.h"
#include "game/ads/Interstitial.h"
#include "game/ads/RewardedAdManager.h"
#include "game/ads/TestAds.h"
#include "platform/ads.h"
#include "platform/analytics.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

class AdPlacements : public test::GameFixture {
protected:
    // Looked up on each call and not kept in a field, so a test sees the current instance after a
    // boot or a scene change and can compare it with a pointer saved earlier.
    RewardedAdManager* rewarded() { return RewardedAdManager::Instance(); }
};

TEST_F(AdPlacements, RewardRunsOnlyWhenTheCountdownCompletes) {
    UseAds();
    Boot();
    // Long enough for the first load to be answered; without this wait the placement would have no
    // ad yet.
    engine->RunFor(1.1);
    ASSERT_TRUE(rewarded()->IsAdReady());
    int paid = 0;

    // Closed early: nothing, and the closed ad is replaced by a fresh one.
    AdPtr first = rewarded()->_rewardedAd;
    rewarded()->ShowAd([&] { ++paid; });
    ASSERT_NE(MobileAds::showing(), nullptr);
    ASSERT_NE(At("AdOverlay/ButtonClose"), nullptr);
    // Four seconds is short of the five-second countdown, so this close counts as early.
    engine->RunFor(4.0);
    ASSERT_TRUE(UiPointer::Click(At("AdOverlay/ButtonClose")));
    // Ten seconds outlasts both the rest of the countdown and the next load, so a late payment
    // would show up here and the replacement has time to arrive.
    engine->RunFor(10.0);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(MobileAds::showing(), nullptr);
    ASSERT_TRUE(rewarded()->IsAdReady());
    EXPECT_NE(rewarded()->_rewardedAd, first) << "the next show uses the freshly loaded ad";

    // Watched to the end: paid once.
    rewarded()->ShowAd([&] { ++paid; });
    // 4.9 s and then 0.2 s more bracket the end of the countdown: unpaid just before five seconds,
    // paid just after.
    engine->RunFor(4.9);
    EXPECT_EQ(paid, 0);
    engine->RunFor(0.2);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(MobileAds::showing(), nullptr);
    // Keeps running well past the end to catch a second payment for the same ad.
    engine->RunFor(10.0);
    EXPECT_EQ(paid, 1);
}

TEST_F(AdPlacements, NoAdReadyShowsTheNoticeEachTimeAndGrantsNothing) {
    Boot();  // the fixture's network fills nothing
    engine->RunFor(2.0);
    int paid = 0;
    // The log count grows across presses, so it must equal the press number. The notice is closed
    // after each press, so the second check proves that it opened again and did not merely stay
    // open.
    for (int press = 1; press <= 2; ++press) {
        rewarded()->ShowAd([&] { ++paid; });
        EXPECT_EQ(CountLogged("Ad not ready!"), press);
        EXPECT_TRUE(Active("RewardedAdManager/CanvasAds/ModalAdsNotReady"));
        rewarded()->CloseNotice();
    }
    engine->RunFor(10.0);
    EXPECT_EQ(paid, 0);
}

TEST_F(AdPlacements, ALaterCopyDestroysItselfAndTheFirstKeepsServing) {
    UseAds();
    Boot();
    RewardedAdManager* first = rewarded();
    ASSERT_TRUE(engine->LoadSceneNow("Menu"));  // back in the menu: the scene brings another copy
    // Gives the extra copy a frame to be gone before the objects are counted.
    engine->Tick();
    EXPECT_EQ(rewarded(), first);
    EXPECT_EQ(FindObjectsOfType<RewardedAdManager>().size(), 1u);
    engine->RunFor(1.1);
    EXPECT_TRUE(first->IsAdReady());
}

TEST_F(AdPlacements, AppOpenAdExpiresAfterFourHours) {
    UseAds();
    Boot();
    engine->RunFor(2.0);
    auto* appOpen = Get<AppOpen>("LoadingManager/GoogleAds");
    ASSERT_NE(appOpen, nullptr);
    ASSERT_TRUE(Logged("App open ad loaded with response : "));
    auto loadedAt = appOpen->now();
    auto clock = loadedAt;
    // The lambda holds clock by reference, so each later assignment to clock moves the ad's time
    // without replacing the function again.
    appOpen->now = [&clock] { return clock; };

    // One second past the four-hour limit. Nothing waits for real: only the injected clock jumps.
    clock = loadedAt + std::chrono::hours(4) + std::chrono::seconds(1);
    MobileAds::SetAppState(AppState::Background);
    MobileAds::SetAppState(AppState::Foreground);
    EXPECT_TRUE(Logged("App State changed to : Foreground"));
    EXPECT_TRUE(Logged("App open ad is not ready yet."));
    EXPECT_EQ(MobileAds::showing(), nullptr) << "an expired ad is never shown";
    EXPECT_NE(appOpen->_appOpenAd, nullptr) << "and it stays loaded";

    clock = loadedAt + std::chrono::hours(3);
    // The clock has been turned back to three hours, so the very ad refused above is valid again.
    // There is no Background in between, and the repeated Foreground still asks for the ad.
    MobileAds::SetAppState(AppState::Foreground);
    EXPECT_TRUE(Logged("Showing app open ad."));
    ASSERT_NE(MobileAds::showing(), nullptr);
    EXPECT_TRUE(Logged("App open ad full screen content opened."));
    MobileAds::CloseShowing();
    EXPECT_TRUE(Logged("App open ad full screen content closed."));
    EXPECT_TRUE(Logged("Destroying app open ad."));
    // One load came from the start-up and one from the close. Had the refused, expired ad been
    // reloaded as well, the count would be 3.
    EXPECT_EQ(CountLogged("Loading app open ad."), 2) << "a closed ad brings the next load";
}

TEST_F(AdPlacements, LoadErrorsAreLoggedAndNotRetried) {
    Boot();  // nothing is filled
    // Runs beyond the end of the start-up screen, which is where the app-open ad is asked for, and
    // leaves ample time for a retry to show up in the counts below.
    engine->RunFor(12.0);
    EXPECT_TRUE(Logged("App open ad failed to load an ad with error : Code: 3, Message: No fill."));
    EXPECT_TRUE(Logged("App open ad is not ready yet.")) << "the start-up screen asked for it";
    EXPECT_EQ(CountLogged("Loading app open ad."), 1);
    EXPECT_TRUE(Logged("Interstitial ad failed to load an ad with error : "));
    EXPECT_EQ(MobileAds::pendingLoads(), 0);
    Get<Interstitial>("LoadingManager/GoogleAds")->ShowAd();
    EXPECT_TRUE(Logged("Interstitial ad is not ready yet."));
}

TEST_F(AdPlacements, FillRateSpreadsFilledRequestsEvenly) {
    struct Case {
        double rate;
        const char* filled;  // per request, 1 filled, 0 not
    };
    // The expected patterns fill request n when the whole part of n times the rate goes up. At 0.5
    // that is requests 2, 4 and 6; at one third it is 3 and 6, since 3 × 1/3 reaches 1 and 6 × 1/3
    // reaches 2.
    for (const Case& c : {Case{1.0, "111111"}, Case{0.0, "000000"}, Case{0.5, "010101"}, Case{1.0 / 3, "001001"}}) {
        StartEngine(nullptr);
        UseAds(c.rate);
        std::string got;
        // Each answer appends one digit as it arrives, so the string also checks the order of the
        // answers.
        for (int i = 0; i < 6; ++i)
            MobileAds::Load(AdFormat::Rewarded, "unit", [&got](AdPtr ad, std::optional<AdError>) { got += ad ? '1' : '0'; });
        // 0.9 s is before the answers and 1.1 s after them, which is also why other tests wait 1.1
        // s for a load.
        engine->RunFor(0.9);
        EXPECT_EQ(got, "") << "answers wait for the load delay";
        engine->RunFor(0.2);
        EXPECT_EQ(got, c.filled) << c.rate;
    }
}

TEST_F(AdPlacements, StartUpLogsEachAdapter) {
    Boot();
    engine->Tick();
    EXPECT_TRUE(Logged("Google Mobile Ads Initializing."));
    EXPECT_TRUE(Logged("Adapter HouseAds is Ready"));
    EXPECT_TRUE(Logged("Google Mobile Ads initialization complete."));
    EXPECT_TRUE(Logged("Immersive initialization complete."));
    EXPECT_TRUE(GoogleMobileAdsController::_isInitialized);
    EXPECT_EQ(MobileAds::requestConfiguration().testDeviceIds, std::vector<std::string>{"SIMULATOR"});
    EXPECT_FALSE(At("ImmersiveAd/AdContainer")->activeSelf()) << "nothing loads the in-world ad";
}

TEST_F(AdPlacements, InterstitialCoversTheWayBackToTheMenuAndIsReplacedWhenClosed) {
    UseAds();
    BootAndWait();
    // It has to go first, because the checks below read MobileAds::showing() and expect to find
    // the interstitial there.
    MobileAds::CloseShowing();  // the start-up's app-open ad
    LoadingManager::Instance()->LoadPlay();
    engine->RunFor(4.0);
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "Play");
    auto* interstitial = Get<Interstitial>("LoadingManager/GoogleAds");
    ASSERT_TRUE(interstitial->IsAdReady());
    LoadingManager::Instance()->LoadMenu();
    // No frame has run since LoadMenu, so the ad is shown by that call itself and not once the
    // menu has loaded.
    EXPECT_TRUE(Logged("Showing interstitial ad."));
    ASSERT_NE(MobileAds::showing(), nullptr);
    EXPECT_EQ(MobileAds::showing()->format(), AdFormat::Interstitial);
    engine->RunFor(2.0);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    ASSERT_TRUE(Active("AdOverlay")) << "the ad survives the scene change";
    ASSERT_TRUE(UiPointer::Click(At("AdOverlay/ButtonClose")));
    EXPECT_TRUE(Logged("Interstitial ad full screen content closed."));
    // Closing uses the ad up at once; the replacement is there only after another load delay.
    EXPECT_FALSE(interstitial->IsAdReady());
    engine->RunFor(1.1);
    EXPECT_TRUE(interstitial->IsAdReady());
}

TEST_F(AdPlacements, PlaySceneHasItsOwnRewardedPlacementBesideTheMenus) {
    UseAds();
    Boot();
    OpenPlay("Offline");
    ASSERT_NE(RewardedAdPlay::Instance(), nullptr);
    ASSERT_NE(RewardedAdManager::Instance(), nullptr) << "the menu's placement lives on";
    EXPECT_EQ(RewardedAdPlay::Instance()->adUnitId, "house-RewardedPlay");
    EXPECT_EQ(RewardedAdManager::Instance()->adUnitId, "house-Rewarded");
    engine->RunFor(1.1);
    int paid = 0;
    RewardedAdPlay::Instance()->ShowAd([&] { ++paid; });
    // Adding 10 instead of 1 tells the callbacks apart: a total of 1 means only the first ran, 10
    // only the second, 11 both.
    RewardedAdPlay::Instance()->ShowAd([&] { paid += 10; });  // while one shows: the notice
    EXPECT_TRUE(Active("RewardedAdPlay/CanvasAds/ModalAdsNotReady"));
    engine->RunFor(5.1);
    EXPECT_EQ(paid, 1);
}

TEST_F(AdPlacements, AppOpenAdLogsItsEvents) {
    UseAds();
    Boot();
    engine->RunFor(8.1);  // the start-up screen ends with the app-open ad
    EXPECT_TRUE(Logged("Showing app open ad."));
    EXPECT_TRUE(Logged("App open ad recorded an impression."));
    EXPECT_TRUE(Logged("App open ad paid 0 USD."));
    ASSERT_TRUE(UiPointer::Click(At("AdOverlay/Picture")));
    EXPECT_TRUE(Logged("App open ad was clicked."));
    auto* appOpen = Get<AppOpen>("LoadingManager/GoogleAds");
    // Keeps hold of the ad that is showing, so that after the countdown it can be compared with
    // its replacement and asked whether it was destroyed.
    AdPtr used = appOpen->_appOpenAd;
    ASSERT_NE(used, nullptr);
    engine->RunFor(5.0);
    EXPECT_TRUE(Logged("App open ad full screen content closed.")) << "the countdown ends it";
    engine->RunFor(1.1);
    ASSERT_NE(appOpen->_appOpenAd, nullptr);
    EXPECT_NE(appOpen->_appOpenAd, used);
    EXPECT_TRUE(used->destroyed());
}

TEST_F(AdPlacements, ReturningToTheForegroundThroughTheConsoleShowsTheAppOpenAd) {
    UseAds();
    BootAndWait();
    MobileAds::CloseShowing();  // the start-up's ad
    engine->RunFor(1.1);
    std::ostringstream out;
    // The two accepted focus commands print nothing, so the first line of output answers the find
    // and the second is the error for the unknown word "away".
    std::istringstream in("focus lost\nfocus gained\nfind name AdOverlay\nfocus away\n");
    Console(*engine, out).Run(in);
    EXPECT_TRUE(Logged("App State changed to : Background"));
    EXPECT_TRUE(Logged("App State changed to : Foreground"));
    std::istringstream printed(out.str());
    std::string found, bad;
    std::getline(printed, found);
    std::getline(printed, bad);
    EXPECT_EQ(nlohmann::json::parse(found)["paths"], nlohmann::json::array({"AdOverlay"}));
    EXPECT_TRUE(nlohmann::json::parse(bad).contains("error"));
}

TEST_F(AdPlacements, InWorldAdFillsItsContainerOrHidesIt) {
    for (double fill : {1.0, 0.0}) {
        StartEngine(nullptr);
        NewProcess();
        // A rate of 1 fills the request and 0 refuses it, which takes LoadAd down both of its
        // outcomes.
        UseAds(fill);
        Boot();
        auto* placement = Get<ImmersiveAdMenu>("ImmersiveAd");
        ASSERT_NE(placement, nullptr);
        placement->LoadAd();  // nothing in the game starts it yet
        engine->RunFor(1.1);
        GameObject* container = At("ImmersiveAd/AdContainer");
        if (fill > 0) {
            ASSERT_TRUE(container->activeSelf());
            ASSERT_NE(placement->inGameAd, nullptr);
            EXPECT_EQ(placement->inGameAd->transform()->parent(), container->transform());
            EXPECT_EQ(placement->inGameAd->transform()->localScale(), Vector3(0.3f, 0.3f, 0.3f));
        } else {
            EXPECT_FALSE(container->activeSelf());
            EXPECT_TRUE(Logged("[ImmersiveAdMenu] Failed to load ad: No fill."));
        }
    }
}

// The test device id below is compared with Md5Hex itself, so that test would not notice a wrong
// digest; these fixed values would.
TEST(Md5, KnownDigests) {
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
}

class DataFolder : public test::GameFixture {
protected:
    DataFolder() {
        // The process id and the test name keep runs side by side, and tests within one run, out
        // of each other's folders.
        dir = fs::temp_directory_path() / ("kv-ads-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an aborted run could otherwise supply old
        // files.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Launch();
    }
    ~DataFolder() override {
        // The engine goes before its folder, so that nothing is still using the files when they
        // are deleted.
        engine.reset();
        fs::remove_all(dir);
    }
    // Replaces the engine but keeps the folder, so a second call in a test acts as a restart of
    // the game. Consent is left unanswered so that the form can appear.
    void Launch() {
        StartEngine(nullptr, dir.string());
        NewProcess(/*answerConsent=*/false);
    }
    fs::path dir;
};

TEST_F(DataFolder, ConsentIsRequiredOnTheFirstRunAndTheAnswerIsKept) {
    Boot();
    engine->TickFrames(3);
    EXPECT_EQ(ConsentInformation::consentStatus(), ConsentStatus::Required);
    ASSERT_TRUE(Active("ConsentOverlay"));
    EXPECT_TRUE(UiPointer::Click(At("ConsentOverlay/ButtonDecline")));
    engine->TickFrames(3);
    EXPECT_FALSE(Active("ConsentOverlay"));
    EXPECT_EQ(ConsentInformation::consentStatus(), ConsentStatus::Obtained);
    // Declining is an answer too: the status becomes Obtained although accepted() stays false.
    EXPECT_FALSE(ConsentInformation::accepted());
    EXPECT_TRUE(fs::exists(dir / "consent.json"));
    EXPECT_NE(Get<GoogleUMP>("GoogleMobileAds")->_consentForm, nullptr) << "a fresh form is loaded";
    EXPECT_EQ(At("ConsentOverlay"), nullptr) << "and not shown, as consent is no longer required";

    // After this restart the answer has to come back from the folder.
    Launch();
    Boot();
    engine->TickFrames(3);
    EXPECT_EQ(At("ConsentOverlay"), nullptr) << "answered once, not asked again";
    EXPECT_EQ(ConsentInformation::consentStatus(), ConsentStatus::Obtained);
}

TEST_F(DataFolder, TestDeviceIdIsTheDigestOfTheKeptDeviceIdentifier) {
    Boot();
    engine->Tick();
    std::string id = Device::deviceUniqueIdentifier();
    auto* testAds = Get<TestAds>("GoogleMobileAds");
    ASSERT_NE(testAds, nullptr);
    EXPECT_EQ(testAds->testDeviceId, Md5Hex(id));
    EXPECT_EQ(testAds->testDeviceId.size(), 32u);
    EXPECT_TRUE(Logged(testAds->testDeviceId));

    Launch();
    EXPECT_EQ(Device::deviceUniqueIdentifier(), id) << "made once and kept in the data folder";
}

TEST_F(DataFolder, DamagedFilesAreReplacedWithAWarning) {
    { std::ofstream(dir / "consent.json") << "{ half"; }
    { std::ofstream(dir / "device-id") << "not-a-uuid\n"; }
    // The fixture's constructor already launched once on an empty folder, so another launch is
    // needed for the damaged files to be met.
    Launch();
    Boot();
    engine->TickFrames(3);
    EXPECT_TRUE(Logged("consent.json cannot be read; the player is asked again"));
    EXPECT_EQ(ConsentInformation::consentStatus(), ConsentStatus::Required);
    EXPECT_TRUE(Active("ConsentOverlay"));
    std::string id = Device::deviceUniqueIdentifier();
    EXPECT_TRUE(Logged("does not hold an identifier; a new one is made"));
    // 36 characters is the text form of a UUID: 32 hex digits and 4 hyphens.
    EXPECT_EQ(id.size(), 36u);
    std::ifstream in(dir / "device-id");
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, id);
}

TEST_F(DataFolder, AnIdentifierWithALineEndingOrCapitalsIsReadAndNotReplaced) {
    for (const char* stored : {"0f8fad5b-d9cb-469f-a165-70867728950e\r\n", "0F8FAD5B-D9CB-469F-A165-70867728950E\n",
                               "0f8fad5b-d9cb-469f-a165-70867728950e", "  0f8fad5b-d9cb-469f-a165-70867728950e  \n\n"}) {
        SCOPED_TRACE(stored);
        { std::ofstream(dir / "device-id", std::ios::binary) << stored; }
        Launch();
        std::string expected = stored;
        // Skips leading spaces and takes 36 characters, which drops line endings and trailing
        // spaces but keeps capitals. For the last case it starts at index 2.
        expected = expected.substr(expected.find_first_not_of(' '), 36);
        EXPECT_EQ(Device::deviceUniqueIdentifier(), expected);
        std::ifstream in(dir / "device-id", std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), stored) << "the file is not rewritten";
    }
}

TEST_F(DataFolder, AnalyticsIntoAFifoStayInMemoryAndTheFifoIsLeftAlone) {
    // Opening a FIFO for writing waits until someone reads it, and nobody does here. It is made
    // after the launch and still noticed, so the file is not opened for good before the first
    // event.
    ASSERT_EQ(::mkfifo((dir / "analytics.jsonl").c_str(), 0644), 0);
    Analytics::LogEvent("play_offline");  // blocked forever when the FIFO was opened for writing
    Analytics::LogEvent("play_online");
    EXPECT_EQ(Analytics::events(), (std::vector<std::string>{"play_offline", "play_online"}));
    // Two events but one warning: it is not repeated for each event.
    EXPECT_EQ(CountLogged("analytics.jsonl: is a FIFO or device, not a file; events stay in memory"), 1);
    EXPECT_TRUE(fs::is_fifo(dir / "analytics.jsonl"));
}

}  // namespace
}  // namespace kv
