/*
 * Boots the game through a shared fixture, acts on the main menu and checks what changed on
 * screen, in the stored preferences and in the log. Input arrives as taps at scene paths, as
 * direct calls on the menu components, as queued device events or as a console script. Simulated
 * time advances when a test ticks or runs the engine, so effects that take a frame or longer need
 * such a call before they are checked. The menu's own index of the truck on display is separate
 * from the stored choice, and several tests compare the two.
 */
#include "tests/support/GameFixture.h"

#include "engine/input/Keyboard.h"
#include "game/ads/RewardedAdManager.h"
#include "engine/input/TouchScreen.h"
#include "game/flow/CameraMenu.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/physics.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace kv {
namespace {

class MainMenu : public test::GameFixture {
protected:
    MenuManager* menu() { return Get<MenuManager>("MenuManager"); }
    // The driver menu is a second component on the same "MenuManager" object, so both accessors
    // look up one path and differ in the type they ask for.
    CharacterMenu* drivers() { return Get<CharacterMenu>("MenuManager"); }
    CameraMenu* camera() { return Get<CameraMenu>("Main Camera"); }
    // The fallback of -1 tells a key that was never written from a stored 0, which is a valid
    // truck and driver index.
    int Stored(const std::string& key) { return Prefs().GetInt(key, -1); }
};

TEST_F(MainMenu, StartShowsTheStoredTruckAndItsButtons) {
    BootAndWait();
    EXPECT_EQ(menu()->VehicleID, 0);
    ASSERT_NE(menu()->Player, nullptr);
    EXPECT_EQ(menu()->Player->name(), "Truck_0");
    // The truck stands where it was placed, settled on its wheels.
    Vector3 at = menu()->Player->transform()->position(), stand = At("MenuManager/SpawnPoint")->transform()->position();
    // The sideways tolerance is tight because the truck must not drift off its spot, while the
    // height may differ by up to a metre since the body's origin need not lie at the spawn point
    // once the wheels carry it.
    EXPECT_NEAR(at.x, stand.x, 0.05f);
    EXPECT_NEAR(at.z, stand.z, 0.05f);
    EXPECT_NEAR(at.y, stand.y, 1.0f);
    EXPECT_TRUE(Active("CanvasMenu/HomePanel/ButtonSelect"));
    EXPECT_FALSE(Active("CanvasMenu/HomePanel/ButtonUnlock"));
    EXPECT_TRUE(Active("CanvasMenu/HomePanel/ButtonNext"));
    EXPECT_FALSE(At("Truck_0/Online")->activeSelf()) << "the display truck is offline";
    ASSERT_NE(drivers()->character, nullptr);
    EXPECT_EQ(drivers()->character->name(), "Character0");
}

TEST_F(MainMenu, BrowsingShowsEachTruckAndStoresNothing) {
    Boot();
    // The list is cut between Boot and the long wait, which is why this test does not use
    // BootAndWait: the later checks need index 1 to be the end of the list.
    menu()->vehicles.resize(2);  // truck 1 is the last
    engine->RunFor(10.6);
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonNext"));
    // The tick gives the replaced truck's removal a frame to take effect; the tag count below
    // would otherwise depend on when the old object goes.
    engine->Tick();
    EXPECT_EQ(menu()->VehicleID, 1);
    EXPECT_EQ(menu()->Player->name(), "Truck_1");
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u) << "the previous truck is gone";
    EXPECT_EQ(Get<Text>("CanvasMenu/HomePanel/CarNumber")->text(), "1");
    EXPECT_FALSE(Active("CanvasMenu/HomePanel/ButtonNext")) << "the last truck hides next";
    EXPECT_FALSE(Active("CanvasMenu/HomePanel/ButtonSelect"));
    EXPECT_TRUE(Active("CanvasMenu/HomePanel/ButtonUnlock")) << "truck 1 is locked";
    // Browsing moved the menu's index to 1, yet the stored choice is still 0, so leaving now would
    // keep truck 0.
    EXPECT_EQ(Stored("VehicleID"), 0);

    // At the last truck next does nothing at all.
    GameObject* shown = menu()->Player;
    // Comparing the object's address as well as the index shows that the truck was not destroyed
    // and spawned again at the end of the list.
    menu()->NextCar();
    EXPECT_EQ(menu()->VehicleID, 1);
    EXPECT_EQ(menu()->Player.get(), shown);

    // Only the named browse button is touched: previous was hidden at truck 0 and stays so.
    EXPECT_FALSE(Active("CanvasMenu/HomePanel/ButtonPrev"));
    menu()->PrevCar();
    EXPECT_EQ(menu()->VehicleID, 0);
    EXPECT_FALSE(Active("CanvasMenu/HomePanel/ButtonPrev"));
    EXPECT_FALSE(Active("CanvasMenu/HomePanel/ButtonNext")) << "and next stays hidden from the last truck";
    menu()->NoSelectCar();
    EXPECT_EQ(menu()->VehicleID, 0);
}

// One browsing rhythm. The press counts used below are even, so each run ends on the truck it
// began with: with 6 presses the index goes 0, 1, 0, 1, 0, 1, 0.
struct Browsing {
    int presses;        ///< next, then back, alternately
    int framesBetween;  ///< 0: every press in one frame
};

// MainMenu already descends from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class QuickBrowsing : public MainMenu, public testing::WithParamInterface<Browsing> {};

TEST_P(QuickBrowsing, LeavesTheDisplayTruckStandingOnItsSpot) {
    BootAndWait();
    // With a single truck next and back do nothing, and the test would pass without replacing a
    // truck.
    ASSERT_GE(menu()->vehicles.size(), 2u);
    for (int press = 0; press < GetParam().presses; ++press) {
        if (press % 2 == 0) menu()->NextCar();
        else menu()->PrevCar();
        engine->TickFrames(GetParam().framesBetween);
    }
    // Two seconds let the last spawned truck come to rest before its position, tilt and speed are
    // measured.
    engine->RunFor(2.0);
    ASSERT_NE(menu()->Player, nullptr);
    // Fast presses can put several replacements into one frame, so a count of one shows that no
    // earlier truck was left behind to push against the last.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);
    Transform* truck = menu()->Player->transform();
    Vector3 at = truck->position(), stand = At("MenuManager/SpawnPoint")->transform()->position();
    EXPECT_NEAR(at.x, stand.x, 0.05f);
    EXPECT_NEAR(at.z, stand.z, 0.05f);
    EXPECT_NEAR(at.y, stand.y, 1.0f);
    // The dot product of two unit vectors is the cosine of the angle between them, so 0.99 allows
    // a tilt of about 8 degrees.
    EXPECT_GT(Vector3::Dot(truck->up(), Vector3::up), 0.99f) << "upright";
    auto* body = menu()->Player->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_LT(body->velocity().magnitude(), 0.05f) << "at rest";
}

INSTANTIATE_TEST_SUITE_P(MainMenu, QuickBrowsing,
                         testing::Values(Browsing{6, 0}, Browsing{12, 1}, Browsing{8, 2}, Browsing{6, 5}),
                         [](const testing::TestParamInfo<Browsing>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so the fields are joined without spaces: Browsing{6, 0} becomes
                             // "6Presses0FramesApart". Names must differ within the suite, so two
                             // equal pairs would clash.
                             return std::to_string(info.param.presses) + "Presses" +
                                    std::to_string(info.param.framesBetween) + "FramesApart";
                         });

TEST_F(MainMenu, OneTruckTemplateLeavesBothBrowseButtonsInert) {
    Boot();
    menu()->vehicles.resize(1);
    engine->RunFor(10.6);
    EXPECT_FALSE(Active("CanvasMenu/HomePanel/ButtonNext"));
    // Index 0 is both the first and the last truck here, so neither direction has a neighbour and
    // the same object must survive both calls.
    GameObject* shown = menu()->Player;
    menu()->NextCar();
    menu()->PrevCar();
    EXPECT_EQ(menu()->VehicleID, 0);
    EXPECT_EQ(menu()->Player.get(), shown);
}

TEST_F(MainMenu, SelectingStoresTheTruckAndOpensTheGarage) {
    BootAndWait();
    menu()->NextCar();
    // Buying writes the truck's own key, and the stored choice moves only with the SelectCar call
    // below; checking between the two calls keeps these effects apart.
    menu()->BuyCar();
    EXPECT_EQ(Stored("Vehicle1"), 3);
    EXPECT_EQ(Stored("VehicleID"), 0) << "owning is not selecting";
    menu()->SelectCar();
    EXPECT_EQ(Stored("VehicleID"), 1);
    EXPECT_FALSE(Active("CanvasMenu/HomePanel"));
    EXPECT_TRUE(Active("CanvasMenu/GaragePanel"));
    // From here the taps walk the panels forward from garage to scene and back to home, checking
    // that each step opens the panel it leads to.
    ASSERT_TRUE(Tap("CanvasMenu/GaragePanel/ButtonNext"));
    EXPECT_TRUE(Active("CanvasMenu/ScenePanel"));
    EXPECT_FALSE(Active("CanvasMenu/GaragePanel"));
    ASSERT_TRUE(Tap("CanvasMenu/ScenePanel/ButtonBack"));
    EXPECT_TRUE(Active("CanvasMenu/GaragePanel"));
    ASSERT_TRUE(Tap("CanvasMenu/GaragePanel/ButtonBack"));
    EXPECT_TRUE(Active("CanvasMenu/HomePanel"));
    EXPECT_FLOAT_EQ(camera()->distance, 20.0f) << "home frames the truck";
}

TEST_F(MainMenu, UnlockingWithNoAdReadyKeepsTheTruckLockedEveryTime) {
    BootAndWait();  // the fixture's network fills nothing
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonNext"));
    // The dialog is dismissed in each pass so that the second press starts from the same state as
    // the first. Comparing the log count with the pass number demands exactly one message per
    // press: 1, then 2.
    for (int press = 1; press <= 2; ++press) {
        ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonUnlock"));
        EXPECT_EQ(CountLogged("Ad not ready!"), press);
        EXPECT_TRUE(Active("RewardedAdManager/CanvasAds/ModalAdsNotReady"));
        ASSERT_TRUE(Tap("RewardedAdManager/CanvasAds/ModalAdsNotReady/ButtonOK"));
    }
    // The wait is longer than the 5.1 seconds a rewarded ad needs in the tests below, so a reward
    // that arrived late would show up in the stored keys.
    engine->RunFor(10.0);
    EXPECT_EQ(Stored("Vehicle1"), -1);
    EXPECT_EQ(Stored("VehicleID"), 0);
}

TEST_F(MainMenu, ADriverIsUnlockedByAWatchedAd) {
    // Ads are switched on before the boot so that the start-up ad and the later rewarded ad both
    // come from a network that fills requests.
    UseAds();
    BootAndWait();
    MobileAds::CloseShowing();  // the app-open ad of the start-up
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonDriver"));
    EXPECT_TRUE(Active("CanvasMenu/CharacterPanel"));
    EXPECT_FLOAT_EQ(camera()->distance, 3.5f);
    // Three taps take the driver index from 0 to 3; both menus hold a copy of it, and the checks
    // below require the copies to agree.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Tap("CanvasMenu/CharacterPanel/ButtonNext"));
    EXPECT_EQ(drivers()->CharacterID, 3);
    EXPECT_EQ(menu()->CharacterID, 3);
    EXPECT_EQ(drivers()->character->name(), "Character3");
    ASSERT_TRUE(Tap("CanvasMenu/CharacterPanel/ButtonUnlock"));
    // The countdown has run out after 5.1 seconds. The reward then unlocks the driver, stores it
    // as the current choice and returns to the home panel without another tap.
    engine->RunFor(5.1);
    EXPECT_EQ(Stored("Character3"), 3);
    EXPECT_EQ(Stored("CharacterID"), 3);
    EXPECT_TRUE(Active("CanvasMenu/HomePanel"));
}

TEST_F(MainMenu, ADriverRewardedInThisRunIsLockedAgainAfterARestart) {
    // A restart can be imitated only with preferences that outlive the engine, hence a file on
    // disk. The process id in its name keeps test processes running side by side from sharing it.
    auto file = std::filesystem::temp_directory_path() / ("kv-menu-" + std::to_string(::getpid()) + ".sqlite");
    std::filesystem::remove(file);
    Relaunch(PreferenceStore::OpenFile(file));
    UseAds();
    BootAndWait();
    MobileAds::CloseShowing();  // the app-open ad of the start-up
    engine->Tick();
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonDriver"));
    ASSERT_TRUE(Tap("CanvasMenu/CharacterPanel/ButtonNext"));
    ASSERT_TRUE(Tap("CanvasMenu/CharacterPanel/ButtonNext"));
    ASSERT_TRUE(Tap("CanvasMenu/CharacterPanel/ButtonUnlock"));
    engine->RunFor(5.1);
    ASSERT_EQ(Stored("Character2"), 3);

    // Loading the scene again rebuilds the menu but keeps the run going, so the reward must still
    // hold; this is the contrast to the relaunch further down.
    ASSERT_TRUE(engine->LoadSceneNow("Menu"));  // back to the menu in the same run
    engine->Tick();
    EXPECT_EQ(Stored("Character2"), 3) << "selectable for the rest of the run";
    EXPECT_EQ(drivers()->CharacterID, 2);

    // Opening the same file again gives the new run the keys the old one saved, so the value 1
    // below comes from the start-up step overwriting the saved 3, not from an empty store.
    Relaunch(PreferenceStore::OpenFile(file));
    BootAndWait();
    EXPECT_EQ(Stored("Character2"), 1) << "the first-run step of a new process locks it again";
    EXPECT_EQ(Stored("CharacterID"), 0);
    EXPECT_EQ(drivers()->CharacterID, 0);
    // The engine is dropped before the files are deleted, so that it is no longer working with
    // them.
    engine.reset();
    // SQLite can keep a write-ahead log and a shared-memory file beside the database. Removing a
    // file that does not exist is no error for std::filesystem::remove.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

TEST_F(MainMenu, HKeyDeletesEveryStoredKey) {
    BootAndWait();
    Prefs().SetString("Username", "Budi");
    // A queued key press is seen by the game during the next tick. The unrelated Username key,
    // written just before, shows that the deletion reaches beyond the menu's own keys.
    Keyboard::Of(*engine).QueueDown(KeyCode::H);
    engine->Tick();
    EXPECT_FALSE(Prefs().HasKey("Username"));
    EXPECT_FALSE(Prefs().HasKey("VehicleID"));
    EXPECT_TRUE(Logged("every stored key was deleted"));
}

TEST_F(MainMenu, PlayButtonsWriteTheModeAndSendAnalytics) {
    BootAndWait();
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonDriver"));
    ASSERT_TRUE(Tap("CanvasMenu/CharacterPanel/ButtonBack"));
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonPlay"));
    EXPECT_EQ(Prefs().GetString("GameType"), "Offline");
    // The whole list is compared, so a missing, repeated, extra or reordered event fails the test.
    EXPECT_EQ(Analytics::events(), (std::vector<std::string>{"select_character", "play_offline"}));
}

TEST(BrowseButtons, OnlyTheNamedButtonIsTouchedAtEitherEnd) {
    struct Case {
        int index, count;
        bool prevBefore, nextBefore;
        bool prevAfter, nextAfter;
    };
    // The rows start from both visible and hidden buttons, because a button that is left alone can
    // be told from one that is set only when its earlier state differs from the expected one. In
    // the first row index 0 is both ends at once, and the rule for the last truck wins.
    const Case cases[] = {
        {0, 1, true, true, true, false},    // one truck: next hidden, previous as it was
        {0, 3, true, true, false, true},    // the first: previous hidden
        {0, 3, true, false, false, false},  // ... and next left hidden
        {2, 3, false, true, false, false},  // the last: next hidden, previous left hidden
        {1, 3, false, false, true, true},   // between: both shown
    };
    // This test has no fixture, so it makes its own engine before it creates any objects.
    Engine engine;
    for (const Case& c : cases) {
        auto* prev = GameObject::Create("Prev");
        auto* next = GameObject::Create("Next");
        prev->SetActive(c.prevBefore);
        next->SetActive(c.nextBefore);
        SetBrowseButtons(prev, next, c.index, c.count);
        EXPECT_EQ(prev->activeSelf(), c.prevAfter) << c.index << " of " << c.count;
        EXPECT_EQ(next->activeSelf(), c.nextAfter) << c.index << " of " << c.count;
    }
}

// Touches over the interface and the pitch limits.
class MenuCamera : public MainMenu {
protected:
    void SetUp() override {
        BootAndWait();
        // The camera now reads its touches from this feed instead of the device. The lambda
        // captures the fixture, so assigning a new feed takes effect at the camera's next read.
        camera()->touches = [this] { return feed; };
    }
    // The same touches are delivered again on each read until a test replaces them, which turns
    // one entry into a continuous drag.
    std::vector<MenuTouch> feed;
    static constexpr Vector2 kOpenSky{960, 700};   // nothing of the interface there
    // The result is dereferenced unchecked, so the path must name an element that has a point to
    // tap.
    static Vector2 Over(const char* path) { return *UiPointer::TapPoint(At(path)); }
};

TEST_F(MenuCamera, OneFingerOrbitsAndThePitchStaysWithinLimits) {
    feed = {{0, kOpenSky, {0, -400}, 1.0f / 60}};
    // A second of this large repeated movement pushes the pitch well past its range, so an exact
    // 50, and 0 after the reverse drag, can only come from clamping.
    engine->RunFor(1.0);
    EXPECT_FALSE(camera()->uiBlocking);
    EXPECT_FLOAT_EQ(camera()->rotationXAxis, 50.0f) << "dragging down pitches to the limit";
    feed = {{0, kOpenSky, {300, 400}, 1.0f / 60}};
    float yaw = camera()->rotationYAxis;
    engine->RunFor(1.0);
    EXPECT_FLOAT_EQ(camera()->rotationXAxis, 0.0f);
    EXPECT_GT(camera()->rotationYAxis, yaw);
    // The field alone could be right while the view is not, so the transform's own angle is
    // checked too, with a small tolerance for the conversion from a rotation.
    Vector3 e = At("Main Camera")->transform()->eulerAngles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
}

TEST_F(MainMenu, TheCameraOrbitsWithTheDevicesTouchesAndTheMouse) {
    BootAndWait();
    // This test builds on MainMenu, not MenuCamera, because the feed there would replace the
    // device input that is being checked.
    auto& screen = TouchScreen::Of(*engine);
    // A finger dragged right over the open sky, then the mouse dragged down.
    float yaw = camera()->rotationYAxis;
    screen.QueueTouch(0, TouchPhase::Began, {900, 700});
    // Ticking before each queued move gives every step its own frame. Twenty steps of 20 pixels
    // lead from x 900 to 1300, where the finger lifts.
    for (int i = 1; i <= 20; ++i) {
        engine->Tick();
        screen.QueueTouch(0, TouchPhase::Moved, {900.0f + 20.0f * static_cast<float>(i), 700});
    }
    screen.QueueTouch(0, TouchPhase::Ended, {1300, 700});
    engine->RunFor(0.5);
    EXPECT_GT(camera()->rotationYAxis, yaw + 1.0f);
    float pitch = camera()->rotationXAxis;
    screen.QueueMouseButton(0, true, {900, 800});
    // Screen y grows upwards, so dragging down lowers it: twenty steps of 15 pixels go from 800 to
    // 500, where the button is released.
    for (int i = 1; i <= 20; ++i) {
        engine->Tick();
        screen.QueueMouseMove({900, 800.0f - 15.0f * static_cast<float>(i)});
    }
    screen.QueueMouseButton(0, false, {900, 500});
    engine->RunFor(0.5);
    EXPECT_GT(camera()->rotationXAxis, pitch + 1.0f) << "dragging down pitches the camera";
}

TEST_F(MenuCamera, GesturesOverTheInterfaceDoNothing) {
    float pitch = camera()->rotationXAxis, yaw = camera()->rotationYAxis, distance = camera()->distance;
    Vector2 play = Over("CanvasMenu/HomePanel/ButtonPlay");
    feed = {{0, play, {100, -100}, 1.0f / 60}};
    engine->RunFor(0.5);
    EXPECT_TRUE(camera()->uiBlocking);
    // One finger rests on the button and the other on open sky: a single finger over the interface
    // is enough to cancel the pinch.
    feed = {{0, play, {-20, 0}, 1.0f / 60}, {1, kOpenSky, {20, 0}, 1.0f / 60}};
    engine->RunFor(0.5);
    EXPECT_FLOAT_EQ(camera()->rotationXAxis, pitch);
    EXPECT_FLOAT_EQ(camera()->rotationYAxis, yaw);
    EXPECT_FLOAT_EQ(camera()->distance, distance);
}

TEST_F(MenuCamera, PinchDrivesTheDistanceToALimit) {
    struct Case {
        float spread;  // > 0: fingers apart (zoom in)
        float limit;
    };
    for (Case c : {Case{30, 15.0f}, Case{-30, 25.0f}}) {
        camera()->TombolCameraCar();
        // With a spread of 30 the left finger moves by -30 and the right by 30, so the gap widens
        // by 60 per frame and the distance falls to 15; -30 closes the gap and drives it up to 25.
        feed = {{0, {700, 700}, {-c.spread, 0}, 1.0f / 60}, {1, {1200, 700}, {c.spread, 0}, 1.0f / 60}};
        engine->RunFor(4.0);
        EXPECT_NEAR(camera()->distance, c.limit, 0.05f) << c.spread;
        // The tolerance above would accept 14.96, so these two checks make sure the distance does
        // not slip past a limit even slightly.
        EXPECT_GE(camera()->distance, 15.0f);
        EXPECT_LE(camera()->distance, 25.0f);
    }
}

TEST_F(MainMenu, TheMenuCameraFreezesItsBodysRotationWhenItStartsAndKeepsItsOtherLimits) {
    BootAndWait();
    for (int before : {static_cast<int>(RigidbodyConstraintsNone), static_cast<int>(FreezePositionY)}) {
        SCOPED_TRACE(before);
        auto* go = GameObject::Create("Camera With A Body");
        auto* body = go->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        body->SetConstraints(before);
        auto* orbit = go->AddComponent<CameraMenu>();
        // Adding the component does not start it; that happens in the tick below, so the
        // constraints must still be as they were set.
        EXPECT_EQ(body->constraints(), before) << "only once it starts";
        engine->Tick();
        // The rotation bits are added to the existing mask: a body that already had
        // FreezePositionY keeps it, where a plain assignment would let it move vertically.
        EXPECT_EQ(body->constraints(), before | FreezeRotation);
        EXPECT_EQ(orbit->target, orbit->SpawnPointCar);
        Object::Destroy(go);
        engine->Tick();
    }
}

// Through the automation console, as a player would.
TEST_F(MainMenu, ConsoleUnlocksALockedTruckWithARewardedAd) {
    UseAds();
    Boot();
    std::ostringstream out;
    // The two waits print nothing and each of the other eight commands prints one JSON line, so
    // lines[0] is the click on ButtonClose and lines[7] is the find.
    std::istringstream in(R"(
        wait 10.6
        click AdOverlay/ButtonClose              # the app-open ad of the start-up
        click CanvasMenu/HomePanel/ButtonNext
        pref get Vehicle1
        click CanvasMenu/HomePanel/ButtonUnlock
        get AdOverlay/Countdown
        wait 5.1
        pref get Vehicle1
        pref get VehicleID
        find name AdOverlay
    )");
    Console(*engine, out).Run(in);
    std::vector<nlohmann::json> lines;
    std::istringstream printed(out.str());
    for (std::string line; std::getline(printed, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 8u) << out.str();
    EXPECT_EQ(lines[0]["hit"], true);
    EXPECT_EQ(lines[1]["hit"], true);
    EXPECT_EQ(lines[2]["type"], "none") << "truck 1 starts locked";
    EXPECT_EQ(lines[3]["hit"], true);
    EXPECT_EQ(lines[4]["name"], "Countdown");
    EXPECT_EQ(lines[5], (nlohmann::json{{"key", "Vehicle1"}, {"type", "int"}, {"value", 3}}));
    // The ad both unlocks and selects the truck, unlike BuyCar, which leaves VehicleID at 0.
    EXPECT_EQ(lines[6], (nlohmann::json{{"key", "VehicleID"}, {"type", "int"}, {"value", 1}}));
    EXPECT_EQ(lines[7]["paths"].size(), 0u) << "the ad closed itself at the end of its countdown";
}

}  // namespace
}  // namespace kv
