// The layer check on a planted source tree: each include that crosses a layer is reported with
// its file and line, the allowed ones are not.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One source file to plant. The path is relative to the tree's root, and the check's report names
// it in the same form, so it serves for writing and for searching the output.
struct Planted {
    const char* file;
    const char* text;
    const char* report;  ///< what the check prints for it; null when the file is fine
};

// Unlike a raw pclose result, status is the decoded exit code. It is -1 when the check could not
// be started or was ended by a signal.
struct CheckRun {
    int status = -1;
    std::string output;
};

// Runs the real kestrovan-layers binary on the tree. Both its streams are captured, so an empty
// output means it was silent on stdout and stderr alike.
CheckRun CheckTree(const fs::path& root) {
    CheckRun run;
    std::string cmd = std::string(KESTROVAN_BIN_DIR) + "/kestrovan-layers " + root.string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) run.output += buf;
    int status = pclose(p);
    // Decoding lets a test tell exit code 1, the answer for a tree with crossings, from a crash.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class LayerRules : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("kestrovan-layers-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "-" + std::to_string(::getpid()));
        // The root is cleared but not made again; Plant() creates it along with the first file's
        // folders.
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }
    void Plant(const Planted& p) {
        // Makes the whole chain: game/flow/Menu.cpp needs root/game/flow before the stream can
        // open the file, and a stream that fails to open would say nothing.
        fs::create_directories((root / p.file).parent_path());
        std::ofstream(root / p.file) << p.text;
    }
    fs::path root;
};

TEST_F(LayerRules, EachCrossingIsReportedWithItsFileAndLine) {
    const Planted planted[] = {
        {"game/flow/Menu.cpp", "#include \"game/flow/Menu.h\"\n\n#include \"engine/core/Engine.h\"\n",
         "game/flow/Menu.cpp:3: error: game/ includes only game/ and platform/, not \"engine/core/Engine.h\""},
        {"game/net/Room.h", "#pragma once\n#include \"services/net/Client.h\"\n", "game/net/Room.h:2: error:"},
        {"game/lights/Lamp.h", "#pragma once\n#include <SDL2/SDL.h>\n", "game/lights/Lamp.h:2: error: game/ includes no backend header"},
        {"game/horns/Horn.cpp", "  #  include \"../../engine/audio/Mixer.h\"\n", "game/horns/Horn.cpp:1: error:"},
        {"platform/input.h", "#pragma once\n#include \"engine/input/Keyboard.h\"\n", "platform/input.h:2: error:"},
        {"tools/world/Road.cpp", "#include \"game/navigation/Gps.h\"\n", "tools/world/Road.cpp:1: error: tools/world/ never includes game/"},
        {"engine/core/Loop.cpp", "#include \"game/flow/GameManager.h\"\n", "engine/core/Loop.cpp:1: error: engine/ never includes game/"},
        {"server/Rooms.cpp", "#include \"game/online/Lobby.h\"\n", "server/Rooms.cpp:1: error: server/ never includes game/"},
        {"bench/MenuBench.cpp", "#include \"tests/support/GameFixture.h\"\n", "bench/MenuBench.cpp:1: error: bench/ never includes tests/"},
        // Allowed: the game's own folders and the platform API, backends below the API, comments.
        {"game/vehicle/Truck.cpp",
         "#include \"game/common/PrefKeys.h\"\n#include \"platform/engine.h\"\n#include \"Truck.h\"\n#include <vector>\n"
         "// #include \"engine/core/Engine.h\"\n",
         nullptr},
        {"engine/window/Window.cpp", "#include <SDL.h>\n#include \"platform/engine.h\"\n", nullptr},
        {"bench/PhysicsBench.cpp", "#include \"testing/VirtualDisplay.h\"\n#include \"content/Content.h\"\n", nullptr},
    };
    // All files go into one tree and are checked in one run, so a report for one must not keep the
    // others from being found.
    for (const Planted& p : planted) Plant(p);
    CheckRun run = CheckTree(root);
    EXPECT_EQ(run.status, 1) << run.output;
    for (const Planted& p : planted) {
        // A report is searched as a piece of the output, so an entry may give just the file, line
        // and "error:" and leave the wording open. For a file without a report, its name must not
        // appear anywhere.
        if (p.report) EXPECT_NE(run.output.find(p.report), std::string::npos) << p.report << "\n" << run.output;
        else EXPECT_EQ(run.output.find(p.file), std::string::npos) << p.file << "\n" << run.output;
    }
}

TEST_F(LayerRules, ATreeThatKeepsTheRulesPasses) {
    Plant({"game/flow/GameManager.cpp", "#include \"game/common/GameMode.h\"\n#include \"platform/ui.h\"\n", nullptr});
    // content/ may include both game/ and tools/, though neither tools/world/ nor engine/ may
    // include game/.
    Plant({"content/scenes/Play.cpp", "#include \"game/flow/GameManager.h\"\n#include \"tools/world/Road.h\"\n", nullptr});
    CheckRun run = CheckTree(root);
    EXPECT_EQ(run.status, 0) << run.output;
    // A passing check prints nothing at all.
    EXPECT_EQ(run.output, "");
}

}  // namespace
