/*
 * Pins down what the stored preferences hold after a first launch, a restart and a scene change,
 * and how a config file is read when it is absent, partly wrong or broken. The launch tests boot
 * the game, let one frame run and read the keys through Prefs(), which stands for whichever store
 * the latest launch opened. The mode tests write one key and ask the mode functions about it. The
 * config tests write a small file, load it and compare both the values and the logged warning,
 * because a rejected value shows only as the default.
 */
#include "tests/support/GameFixture.h"

#include "game/flow/GameConfig.h"
#include "game/common/GameMode.h"
#include "game/common/PrefKeys.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

class PreferenceKeys : public test::GameFixture {
protected:
    // The folder name is fixed for one test in one process, so a second call in the same test
    // empties the folder the first call returned. Call it once and keep the path.
    fs::path TempDir() {
        auto dir = fs::temp_directory_path() /
                   ("kestrovan-keys-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "-" + std::to_string(::getpid()));  // other checkouts may run the suite at once
        // Process ids come round again, so a folder left by an earlier run is removed before use.
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }
};

// Slots 0 and 1 start at 3, slots 2 to 15 at 1, and slot 16 must have no key at all, which fixes
// the number of drivers at sixteen.
TEST_F(PreferenceKeys, FreshInstallShowsTruckZeroAndTheFirstTwoDrivers) {
    Boot();
    engine->Tick();
    auto& p = Prefs();
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(p.GetInt("VehicleID", -1), 0);
    EXPECT_EQ(p.GetInt("Vehicle0"), 3);
    EXPECT_FALSE(p.HasKey("Vehicle1"));
    EXPECT_EQ(p.GetInt("CharacterID", -1), 0);
    EXPECT_EQ(p.GetInt("Character0"), 3);
    EXPECT_EQ(p.GetInt("Character1"), 3);
    for (int i = 2; i <= 15; ++i) EXPECT_EQ(p.GetInt(PrefKeys::Indexed("Character", i)), 1) << i;
    EXPECT_FALSE(p.HasKey("Character16"));
}

// Two launches share one preference file. Vehicle2 stays at 3, while Character5 goes from 3 back
// to 1 and both selections return to 0.
TEST_F(PreferenceKeys, RestartKeepsTrucksButLocksDriversAndSelectsTruckZero) {
    auto file = TempDir() / "prefs.sqlite";
    Relaunch(PreferenceStore::OpenFile(file));
    Boot();
    engine->Tick();
    // What a run of play leaves behind: a truck and a driver unlocked and chosen.
    Prefs().SetInt("Vehicle2", 3);
    Prefs().SetInt("VehicleID", 2);
    Prefs().SetInt("Character5", 3);
    Prefs().SetInt("CharacterID", 5);
    Prefs().SetString("GameType", "Offline");

    // Opening the same path again means that everything the second launch finds has passed through
    // the file.
    Relaunch(PreferenceStore::OpenFile(file));
    Boot();
    engine->Tick();
    EXPECT_EQ(Prefs().GetInt("Vehicle2"), 3) << "a truck unlocked in an earlier run stays unlocked";
    EXPECT_EQ(Prefs().GetInt("VehicleID"), 0);
    EXPECT_EQ(Prefs().GetInt("Character5"), 1) << "drivers are locked again on every launch";
    EXPECT_EQ(Prefs().GetInt("CharacterID"), 0);
    EXPECT_EQ(Prefs().GetString("GameType"), "Offline") << "the last mode stays stored";
}

// Character7 is raised to 3 after start-up, then two scenes load in the same process. If the
// start-up steps ran again on returning to the menu, the driver would drop to 1, as it does after
// a restart.
TEST_F(PreferenceKeys, FirstRunStepsRunOncePerProcess) {
    Boot();
    engine->Tick();
    Prefs().SetInt("VehicleID", 0);
    Prefs().SetInt("Character7", 3);
    ASSERT_TRUE(engine->LoadSceneNow("Play"));
    ASSERT_TRUE(engine->LoadSceneNow("Menu"));
    engine->Tick();
    EXPECT_EQ(Prefs().GetInt("Character7"), 3) << "a driver rewarded in this run stays unlocked";
}

// The comparisons are case-sensitive and the functions differ on unknown text. For "offline", the
// two-way mode is Neither and both exact tests are false, yet traffic still counts as offline; of
// these rows, just "Online" turns that off.
TEST_F(PreferenceKeys, ModeTestsCompareExactly) {
    struct Case {
        const char* stored;  // nullptr: absent
        GameMode twoWay;
        bool offlineOnly, onlineOnly, trafficOffline;
    };
    const Case cases[] = {
        {"Offline", GameMode::Offline, true, false, true},
        {"Online", GameMode::Online, false, true, false},
        {"offline", GameMode::Neither, false, false, true},
        {"", GameMode::Neither, false, false, true},
        {nullptr, GameMode::Neither, false, false, true},
    };
    // The absent row has to delete the key, since the row before it has stored a value.
    for (const Case& c : cases) {
        if (c.stored) Prefs().SetString("GameType", c.stored);
        else Prefs().DeleteKey("GameType");
        std::string label = c.stored ? c.stored : "(absent)";
        EXPECT_EQ(CurrentGameMode(), c.twoWay) << label;
        EXPECT_EQ(IsOfflineMode(), c.offlineOnly) << label;
        EXPECT_EQ(IsOnlineMode(), c.onlineOnly) << label;
        EXPECT_EQ(IsOfflineForTraffic(), c.trafficOffline) << label;
    }
    Prefs().SetInt("GameType", 1);  // stored with another type: reads as absent
    EXPECT_EQ(CurrentGameMode(), GameMode::Neither);
}

// Name and index are joined directly, so "Vehicle" and 3 give "Vehicle3". A stored 3 counts as
// unlocked; 1, the value a locked driver gets at launch, and 0 do not.
TEST_F(PreferenceKeys, PerTruckKeysHaveNoSeparator) {
    EXPECT_EQ(PrefKeys::Indexed("Vehicle", 3), "Vehicle3");
    EXPECT_EQ(PrefKeys::Indexed("Livery", 12), "Livery12");
    EXPECT_TRUE(PrefKeys::IsUnlocked(3));
    EXPECT_FALSE(PrefKeys::IsUnlocked(1));
    EXPECT_FALSE(PrefKeys::IsUnlocked(0));
}

// One path is loaded three times: absent, then valid JSON with one value of the wrong type, then
// text that does not parse. A wrong type costs just its own key, so PhotonAppID and CurrentMode
// still come through, while unparsable text falls back to the defaults.
TEST_F(PreferenceKeys, ConfigFileIsCreatedWithDefaultsAndABrokenOneIsLeftAlone) {
    auto dir = TempDir();
    auto path = dir / "config.json";
    GameConfig fresh = GameConfig::Load(path);
    EXPECT_EQ(fresh.GameName, "Kestrovan");
    EXPECT_EQ(fresh.PackageName, "com.varnothstudio.kestrovan");
    EXPECT_EQ(fresh.CurrentMode, AdMode::NoAds);
    EXPECT_TRUE(fresh.UseImmersiveAds);
    EXPECT_TRUE(fs::exists(path));

    { std::ofstream(path) << R"({"PhotonAppID": "abc", "AppOpen": 5, "CurrentMode": 2})"; }
    // The temporary stream above closes at the end of its own statement, so the text is in the
    // file before this load reads it.
    GameConfig set = GameConfig::Load(path);
    EXPECT_EQ(set.PhotonAppID, "abc");
    EXPECT_EQ(set.AppOpen, "") << "a value of the wrong type keeps the default";
    EXPECT_TRUE(Logged("'AppOpen' must be a string"));
    EXPECT_EQ(set.CurrentMode, AdMode::Live);

    const std::string broken = "{ not json";
    { std::ofstream(path) << broken; }
    GameConfig fallback = GameConfig::Load(path);
    EXPECT_EQ(fallback.PhotonAppID, "");
    EXPECT_TRUE(Logged("is not a JSON object"));
    std::ifstream in(path);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, broken) << "the owner's file is not overwritten";
}

// Checks the ad settings derived from the config, first from a new file and then with one good
// number, one out of range and one that is text.
TEST_F(PreferenceKeys, AdNetworkSettingsComeFromTheConfigFile) {
    auto path = TempDir() / "config.json";
    GameConfig fresh = GameConfig::Load(path);
    AdNetworkSettings defaults = fresh.AdSettings();
    EXPECT_DOUBLE_EQ(defaults.loadDelaySeconds, 1.0);
    EXPECT_DOUBLE_EQ(defaults.fillRate, 1.0);
    EXPECT_DOUBLE_EQ(defaults.countdownSeconds, 5.0);
    EXPECT_EQ(defaults.UnitId("Rewarded"), "house-Rewarded") << "an empty identifier names the house unit";

    { std::ofstream(path) << R"({"AdLoadDelay": 2.5, "AdFillRate": 1.5, "AdCountdown": "long", "Rewarded": "menu-unit"})"; }
    AdNetworkSettings set = GameConfig::Load(path).AdSettings();
    EXPECT_DOUBLE_EQ(set.loadDelaySeconds, 2.5);
    EXPECT_DOUBLE_EQ(set.fillRate, 1.0) << "outside 0..1 keeps the default";
    EXPECT_DOUBLE_EQ(set.countdownSeconds, 5.0) << "not a number keeps the default";
    // The warning matters here because clamping 1.5 to the range would also give 1.0; the message
    // shows that the value was refused.
    EXPECT_TRUE(Logged("'AdFillRate' must be a number from 0 to 1"));
    EXPECT_EQ(set.UnitId("Rewarded"), "menu-unit");
}

// Each row spoils one key, and the warning names that key, so a message from an earlier row cannot
// satisfy a later one. Comparing with a default-built GameConfig keeps the test valid if a default
// changes.
TEST_F(PreferenceKeys, EveryWronglyTypedConfigValueIsWarnedAndKeepsItsDefault) {
    auto path = TempDir() / "config.json";
    const std::pair<const char*, const char*> cases[] = {
        {R"({"UseImmersiveAds": "no"})", "'UseImmersiveAds' must be true or false"},
        {R"({"CurrentMode": 1.5})", "'CurrentMode' must be 0, 1 or 2"},
        {R"({"AdLoadDelay": true})", "'AdLoadDelay' must be a number"},
        {R"({"TestDeviceID": ["a"]})", "'TestDeviceID' must be a string"},
    };
    GameConfig defaults;
    for (const auto& [text, warning] : cases) {
        { std::ofstream(path) << text; }
        GameConfig got = GameConfig::Load(path);
        EXPECT_TRUE(Logged(warning)) << text;
        EXPECT_EQ(got.UseImmersiveAds, defaults.UseImmersiveAds) << text;
        EXPECT_EQ(got.CurrentMode, defaults.CurrentMode) << text;
        EXPECT_EQ(got.AdLoadDelay, defaults.AdLoadDelay) << text;
        EXPECT_EQ(got.TestDeviceID, defaults.TestDeviceID) << text;
    }
}

// Values must be checked at full width before narrowing. Cut to 32 bits, 4294967298 and
// -4294967294 both become 2, and 1.5 would truncate to 1.
TEST_F(PreferenceKeys, OutOfRangeWholeNumbersInTheConfigKeepTheDefaultWithAWarning) {
    auto path = TempDir() / "config.json";
    // Each would wrap or truncate to a valid mode if read into an int first.
    for (const char* mode : {"4294967298", "4294967296", "-4294967294", "-1", "3", "18446744073709551615", "1.5"}) {
        SCOPED_TRACE(mode);
        { std::ofstream(path) << R"({"CurrentMode": )" << mode << "}"; }
        // The rows share one warning text, so the log position is taken before the load and
        // earlier messages are not counted.
        const std::size_t since = Log::Capture().Next();
        EXPECT_EQ(GameConfig::Load(path).CurrentMode, AdMode::NoAds);
        EXPECT_TRUE(Log::Capture().Contains("'CurrentMode' must be 0, 1 or 2", since));
    }
}

}  // namespace
}  // namespace kv
