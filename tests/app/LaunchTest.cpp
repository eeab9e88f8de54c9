// The game binary as a player and a script start it: a real process on a real data folder.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What one run of the binary left: its status and its output split into lines without their
// newlines.
struct Outcome {
    // Holds the raw wait status from pclose, so exit code 1 shows as 256 on Linux; the tests
    // compare it with zero alone. It stays -1 when the process could not be started.
    int status = -1;
    std::vector<std::string> lines;
};

// Here the temporary folder is itself the data folder, so a test can plant a prefs.sqlite in it
// before the game starts. The script and stderr.txt share it.
class Launch : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id too: other checkouts on the machine may run the same test at the same time.
        dir = fs::temp_directory_path() /
              ("kestrovan-launch-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
        // Anything left under the same name would be read as the player's stored data.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    /// Runs the game; `env` goes before it (an `env` command line), `withErrors` keeps its stderr.
    Outcome Start(const std::string& args, const std::string& env = "", bool withErrors = false) {
        // Without withErrors the errors go to a file, shown when a test fails.
        std::string cmd = env + " " + std::string(KESTROVAN_BIN_DIR) + "/kestrovan " + args +
                          (withErrors ? " 2>&1" : " 2>" + (dir / "stderr.txt").string());
        Outcome run;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return run;
        // A reply longer than the buffer arrives in several pieces. They are joined first and
        // split into lines afterwards, so a long log reply stays one line.
        char buf[8192];
        std::string all;
        while (std::fgets(buf, sizeof buf, p)) all += buf;
        run.status = pclose(p);
        // A failing run is reported here with its errors, so every test gets them without asking.
        // Tests that expect a failure pass withErrors, which skips this.
        if (run.status != 0 && !withErrors) {
            std::ifstream err(dir / "stderr.txt");
            std::string text((std::istreambuf_iterator<char>(err)), {});
            // Keeps the last 4000 characters, where the cause usually stands: a text of 10000 is
            // cut at 6000, a shorter one is shown whole.
            ADD_FAILURE() << "kestrovan " << args << " exited with " << run.status << "; its errors:\n"
                          << text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
        }
        std::size_t pos = 0;
        // A newline at the very end adds no empty line, and a last line without one is still kept:
        // "a\nb" and "a\nb\n" both give two lines. When no newline is found, substr stops at the
        // end of the text by itself.
        while (pos < all.size()) {
            auto nl = all.find('\n', pos);
            run.lines.push_back(all.substr(pos, nl - pos));
            pos = nl == std::string::npos ? all.size() : nl + 1;
        }
        return run;
    }
    // Runs the text as a headless script on the test's folder. Calling it twice in one test is a
    // restart on the same stored data.
    Outcome Script(const std::string& text) {
        auto path = dir / "script.txt";
        std::ofstream(path) << text;
        return Start("--headless --data-dir " + dir.string() + " --script " + path.string());
    }

    fs::path dir;
};

TEST_F(Launch, RestartKeepsTrucksAndLocksDriversAgain) {
    Outcome first = Script("frames 2\npref set Vehicle2 int 3\npref set Character5 int 3\npref set VehicleID int 2\n"
                       "pref set farClip float 321.5\nquit\n");
    ASSERT_EQ(first.status, 0);
    // The two frames let the start-up code run before the values are read.
    Outcome second = Script("frames 2\npref get Vehicle2\npref get Character5\npref get VehicleID\npref get farClip\n");
    ASSERT_EQ(second.status, 0);
    ASSERT_EQ(second.lines.size(), 4u);
    EXPECT_EQ(json::parse(second.lines[0])["value"], 3);
    // Character5 was stored as 3 and VehicleID as 2, yet they read 1 and 0 after the restart,
    // while Vehicle2 keeps its 3. These two keys are reset, not carried over.
    EXPECT_EQ(json::parse(second.lines[1])["value"], 1);
    EXPECT_EQ(json::parse(second.lines[2])["value"], 0);
    // 321.5 has an exact binary form, so it survives the trip through float and JSON and can be
    // compared for equality.
    EXPECT_EQ(json::parse(second.lines[3])["value"], 321.5);
    EXPECT_TRUE(fs::exists(dir / "config.json"));
    EXPECT_TRUE(fs::exists(dir / "kestrovan.log"));
}

TEST_F(Launch, CorruptStoreIsMovedAsideAndTheGameStarts) {
    // An SQLite database begins with a fixed header, which this text lacks, so it cannot be opened
    // as one.
    const std::string garbage = "this is no database, just bytes a crash left behind";
    std::ofstream(dir / "prefs.sqlite") << garbage;
    Outcome run = Script("frames 2\npref get Vehicle0\nget LoadingManager\n");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(json::parse(run.lines[0])["value"], 3) << "a fresh store got the first-run keys";
    int moved = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        // rfind with position 0 tests for a prefix; whatever follows the last dash is left open.
        if (name.rfind("prefs.sqlite.corrupt-", 0) != 0) continue;
        ++moved;
        std::ifstream in(entry.path());
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), garbage);
    }
    // Exactly one file may be moved, and its bytes are those planted above, so the player's data
    // can still be recovered by hand.
    EXPECT_EQ(moved, 1);
}

TEST_F(Launch, TheFirstLogShowsTheCorruptStoreMovedAside) {
    std::ofstream(dir / "prefs.sqlite") << "not a database";
    // The store is opened before the script runs, so the message has to be kept from start-up
    // until the log command prints it.
    Outcome run = Script("log\n");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    const json log = json::parse(run.lines[0]);
    bool seen = false;
    for (const auto& l : log["lines"]) {
        const std::string text = l["text"];
        // One single line must meet all four conditions; parts spread over several lines do not
        // count.
        seen |= l["level"] == "error" && text.rfind("[Prefs] ", 0) == 0 &&
                text.find("cannot be read") != std::string::npos && text.find("moved it to") != std::string::npos;
    }
    EXPECT_TRUE(seen) << run.lines[0];
}

TEST_F(Launch, TheGamePlaysOnWhenTheTrucksPartsOrTheWholeTruckAreDestroyedUnderThePedals) {
    // The damage comes in two steps, first one wheel collider, then the whole truck. After each, a
    // pedal is held for 60 frames, so code that uses the lost object runs many times rather than
    // once.
    Outcome run = Script(R"(frames 3
click ConsentOverlay/ButtonAccept
wait 10.6
click AdOverlay/ButtonClose
pref set GameType string Offline
scene Play
wait 4
destroy Truck_0/WheelFL_Colliders
down CanvasOffline/PanelKontrol/Accelerator
frames 60
up CanvasOffline/PanelKontrol/Accelerator
destroy Truck_0
down CanvasOffline/PanelKontrol/Accelerator
frames 60
up CanvasOffline/PanelKontrol/Accelerator
down CanvasOffline/PanelKontrol/Brake
frames 60
up CanvasOffline/PanelKontrol/Brake
click CanvasOffline/PanelKontrol/HandBrakeOn
find tag Player
log
get tag:MainCamera
)");
    ASSERT_EQ(run.status, 0);
    // Nine replies come from the input commands: three clicks and three down and up pairs. find,
    // log and get add one each, which makes 12; the other commands print nothing.
    ASSERT_EQ(run.lines.size(), 12u);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(json::parse(run.lines[i]), (json{{"hit", true}})) << i;
    EXPECT_EQ(json::parse(run.lines[9]), (json{{"paths", json::array()}})) << "the truck is gone";
    const json log = json::parse(run.lines[10]);
    for (const auto& l : log["lines"]) {
        // A failed call is named, with its component; nothing else goes wrong.
        if (l["level"] != "error") continue;
        EXPECT_EQ(l["text"].get<std::string>().rfind("[Engine] Missing reference in ", 0), 0u) << l;
    }
    EXPECT_EQ(json::parse(run.lines[11])["tag"], "MainCamera") << "the game still answers";
}

TEST_F(Launch, WithoutADisplayTheDesktopGameStopsAndPointsToHeadless) {
    // env -u takes away the variables through which SDL would find a display or be told which
    // video driver to use, so the outcome is the same on a desktop and on a build machine.
    Outcome run = Start("--data-dir " + dir.string() + " --seed 3", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                        /*withErrors=*/true);
    EXPECT_NE(run.status, 0);
    std::string all;
    // stderr is merged into the lines here, and the hint may stand on any of them, so they are
    // joined again before the search.
    for (const auto& l : run.lines) all += l + "\n";
    EXPECT_NE(all.find("--headless"), std::string::npos) << all;
}

}  // namespace
