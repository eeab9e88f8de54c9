// The layer check on a planted source tree: each include that crosses a layer is reported with
// its file and line, the allowed ones are not.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the built kestrovan-layers program on throwaway source trees and compares its exit status
// and printed text with what each tree should give. One fixture plants a handful of tiny files
// beside a copy of the rules; the other copies the project's own sources once per suite and hands
// each test a fresh copy to spoil. Both send their tree through the same helper, where 0 with no
// output means the tree passes and 1 means it was refused. Files must be planted and closed before
// the check runs, because it reads them from disk in a separate process.
constexpr const char* kRules = "app/kestrovan-layers/rules.txt";

// One file to write into the tree, with the text its report must contain. The report may be just
// the start of the message, such as "game/net/Room.h:2: error:", when the wording after it does
// not matter to the case.
struct Planted {
    const char* file;
    const char* text;
    const char* report;  ///< what the check prints for it; null when the file is fine
};

// The status stays -1 when the program could not be started or did not exit by itself, so it
// matches neither the 0 nor the 1 the tests expect.
struct CheckRun {
    int status = -1;
    std::string output;
};

CheckRun CheckTree(const fs::path& root) {
    CheckRun run;
    // Stderr is merged into stdout because popen reads only stdout, so "no output" in the tests
    // covers both streams.
    std::string cmd = std::string(KESTROVAN_BIN_DIR) + "/kestrovan-layers " + root.string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) run.output += buf;
    // Waits for the program to end and returns a wait status, not the exit code itself, hence the
    // decoding on the next line.
    int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class LayerRules : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name and process id keep tests apart when they run at the same time in separate
        // processes.
        root = fs::temp_directory_path() /
               ("kestrovan-layers-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // The planted tree keeps the real rules.
        fs::create_directories(root / "app/kestrovan-layers");
        // The check reads its rules from the tree it is given, so a planted tree needs its own
        // copy at the same relative path.
        fs::copy_file(fs::path(KESTROVAN_SOURCE_DIR) / kRules, root / kRules);
    }
    void TearDown() override { fs::remove_all(root); }
    void Plant(const Planted& p) {
        fs::create_directories((root / p.file).parent_path());
        // The stream is a temporary, so the file is flushed and closed here; planting the same
        // path again replaces its text.
        std::ofstream(root / p.file) << p.text;
    }
    fs::path root;
};

TEST_F(LayerRules, EachCrossingIsReportedWithItsFileAndLine) {
    // Line numbers count blank lines: the bad include in Menu.cpp follows an include and an empty
    // line, so it is reported at 3. Horn.cpp tries spaces around the # and a relative path, which
    // from game/horns/ climbs two levels and lands in engine/audio/. Most of the included headers
    // are not in the tree, so a crossing has to be recognised from the path alone.
    const Planted planted[] = {
        {"game/flow/Menu.cpp", "#include \"game/flow/Menu.h\"\n\n#include \"engine/core/Engine.h\"\n",
         "game/flow/Menu.cpp:3: error: game/ may not include engine/ (\"engine/core/Engine.h\"): it includes only game/ and "
         "platform/"},
        {"game/net/Room.h", "#pragma once\n#include \"services/net/Client.h\"\n", "game/net/Room.h:2: error:"},
        {"game/lights/Lamp.h", "#pragma once\n#include <SDL2/SDL.h>\n", "game/lights/Lamp.h:2: error: game/ includes no backend header"},
        {"game/horns/Horn.cpp", "  #  include \"../../engine/audio/Mixer.h\"\n", "game/horns/Horn.cpp:1: error:"},
        {"platform/input.h", "#pragma once\n#include \"engine/input/Keyboard.h\"\n", "platform/input.h:2: error:"},
        {"tools/world/Road.cpp", "#include \"game/navigation/Gps.h\"\n", "tools/world/Road.cpp:1: error: tools/world/ may not include game/"},
        {"engine/core/Loop.cpp", "#include \"game/flow/GameManager.h\"\n", "engine/core/Loop.cpp:1: error: engine/ may not include game/"},
        {"server/Rooms.cpp", "#include \"game/online/Lobby.h\"\n", "server/Rooms.cpp:1: error: server/ may not include game/"},
        {"bench/MenuBench.cpp", "#include \"tests/support/GameFixture.h\"\n", "bench/MenuBench.cpp:1: error: bench/ may not include tests/"},
        // Allowed: the game's own folders and the platform API, backends below the API, comments.
        {"game/vehicle/Truck.cpp",
         "#include \"game/common/PrefKeys.h\"\n#include \"platform/engine.h\"\n#include \"Truck.h\"\n#include <vector>\n"
         "// #include \"engine/core/Engine.h\"\n",
         nullptr},
        {"engine/window/Window.cpp", "#include <SDL.h>\n#include \"platform/engine.h\"\n", nullptr},
        {"bench/PhysicsBench.cpp", "#include \"testing/VirtualDisplay.h\"\n#include \"content/Content.h\"\n", nullptr},
    };
    // Everything is planted before the single run, so the check must go on past its first error to
    // report all nine crossings.
    for (const Planted& p : planted) Plant(p);
    CheckRun run = CheckTree(root);
    EXPECT_EQ(run.status, 1) << run.output;
    for (const Planted& p : planted) {
        // A file that is fine must not be named anywhere in the output, not even in a note.
        if (p.report) EXPECT_NE(run.output.find(p.report), std::string::npos) << p.report << "\n" << run.output;
        else EXPECT_EQ(run.output.find(p.file), std::string::npos) << p.file << "\n" << run.output;
    }
}

TEST_F(LayerRules, ATreeThatKeepsTheRulesPasses) {
    Plant({"game/flow/GameManager.cpp", "#include \"game/common/GameMode.h\"\n#include \"platform/ui.h\"\n", nullptr});
    Plant({"content/scenes/Play.cpp", "#include \"game/flow/GameManager.h\"\n#include \"tools/world/Road.h\"\n", nullptr});
    CheckRun run = CheckTree(root);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

// The real tree, copied (its sources and its rules), with one bad include planted at a time: each
// is refused on its own, and the tree as it is passes.
class LayerRulesOnTheTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Only the path is shared by the suite; tests change their own copies, so this tree stays
        // as it was copied.
        pristine() = fs::temp_directory_path() / ("kestrovan-layers-tree-" + std::to_string(::getpid()));
        fs::remove_all(pristine());
        CopySources(KESTROVAN_SOURCE_DIR, pristine());
    }
    static void TearDownTestSuite() { fs::remove_all(pristine()); }
    // A function-local static lets the static suite hooks and each test's SetUp reach the same
    // path.
    static fs::path& pristine() {
        static fs::path path;
        return path;
    }
    void SetUp() override {
        // The copy sits beside the pristine tree, not inside it, so the recursive copy never runs
        // into its own target.
        root = pristine().string() + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clearing first lets SetUp be called again within one test: fs::copy without an overwrite
        // option fails on files that already exist.
        fs::remove_all(root);
        fs::copy(pristine(), root, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root); }

    // Every source file and the rules, not the build trees nor the hidden folders.
    static void CopySources(const fs::path& from, const fs::path& to) {
        for (const auto& top : fs::directory_iterator(from)) {
            const std::string name = top.path().filename().string();
            // Loose files at the top are left out too. A CMakeCache.txt marks a build tree
            // whatever its folder is called.
            if (!top.is_directory() || name.starts_with('.') || name == "build" || fs::exists(top.path() / "CMakeCache.txt"))
                continue;
            for (auto it = fs::recursive_directory_iterator(top.path()); it != fs::recursive_directory_iterator(); ++it) {
                // Stops the next step of the iterator from entering a nested build tree; the
                // folder itself is then dropped below because it is not a regular file.
                if (it->is_directory() && fs::exists(it->path() / "CMakeCache.txt")) it.disable_recursion_pending();
                const std::string ext = it->path().extension().string();
                if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".hpp" && ext != ".inl" &&
                                               it->path().filename() != "rules.txt"))
                    continue;
                // Keeps the path below the source root, so <from>/engine/core/Math.cpp lands at
                // <to>/engine/core/Math.cpp and its layer is unchanged.
                fs::path target = to / it->path().lexically_relative(from);
                fs::create_directories(target.parent_path());
                fs::copy_file(it->path(), target);
            }
        }
    }

    /// Adds `text` as the last line of `file` (made when missing); returns that line's number.
    int Append(const std::string& file, const std::string& text) {
        int lines = 0;
        {
            // The inner scope closes the reader before the file is opened for appending. A missing
            // file simply counts zero lines.
            std::ifstream in(root / file);
            for (std::string line; std::getline(in, line);) ++lines;
        }
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file, std::ios::app) << "\n" << text << "\n";
        // The text is preceded by a newline, which leaves an empty line when the file already ends
        // in one: 10 lines, an empty 11th, the text on the 12th. A new file gives 2 in the same
        // way. The result relies on an existing file ending in a newline.
        return lines + 2;
    }

    static int Errors(const std::string& output) {
        int n = 0;
        // Counts the ": error: " marker, so lines marked as notes do not add to the number.
        for (std::size_t at = output.find(": error: "); at != std::string::npos; at = output.find(": error: ", at + 1)) ++n;
        return n;
    }

    fs::path root;
};

// The baseline for the tests below: because the untouched tree reports nothing, an error count of
// one can only come from what was planted.
TEST_F(LayerRulesOnTheTree, TheTreeAsItIsPasses) {
    CheckRun run = CheckTree(root);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

struct BadInclude {
    const char* what;
    const char* file;     ///< where the include is planted
    const char* include;  ///< the line planted
    const char* report;   ///< what the check says at that file and line
};

TEST_F(LayerRulesOnTheTree, EachBadIncludeIsRefusedAtItsLine) {
    const BadInclude cases[] = {
        {"server/ reaches into engine/", "server/ServerConfig.cpp", "#include \"engine/core/Engine.h\"",
         "error: server/ may not include engine/ (\"engine/core/Engine.h\"): it includes only server/, protocol/ and platform/"},
        {"engine/ reaches into game/", "engine/core/Math.cpp", "#include \"game/flow/GameManager.h\"",
         "error: engine/ may not include game/ (\"game/flow/GameManager.h\")"},
        {"the same in angle brackets", "engine/core/Math.cpp", "#include <game/flow/GameManager.h>",
         "error: engine/ may not include game/ (\"game/flow/GameManager.h\", written <game/flow/GameManager.h>)"},
        {"the same through ../", "engine/core/Math.cpp", "#include \"../../game/flow/GameManager.h\"",
         "error: engine/ may not include game/ (\"game/flow/GameManager.h\", written \"../../game/flow/GameManager.h\")"},
        {"the same through ../ inside the path", "engine/core/Math.cpp", "#include \"engine/../game/flow/GameManager.h\"",
         "error: engine/ may not include game/ (\"game/flow/GameManager.h\""},
        {"out of the tree", "engine/core/Math.cpp", "#include \"../../../etc/hosts\"",
         "error: \"../../../etc/hosts\" reaches outside the source tree"},
        {"platform/ reaches into services/", "platform/input.h", "#include \"services/remote/RemoteConfig.h\"",
         "error: platform/ may not include services/ (\"services/remote/RemoteConfig.h\"): it includes only platform/"},
        {"protocol/ reaches into server/", "protocol/Wire.cpp", "#include \"server/ServerConfig.h\"",
         "error: protocol/ may not include server/ (\"server/ServerConfig.h\"): it includes only protocol/"},
        {"a backend header in the game", "game/lights/VehicleLamp.cpp", "#include <SDL2/SDL.h>",
         "error: game/ includes no backend header (<SDL2/SDL.h>)"},
        {"a new folder without a rule", "newfolder/Thing.cpp", "int thing;",
         "error: no layer rule for newfolder/: say what it may include in app/kestrovan-layers/rules.txt"},
    };
    for (const BadInclude& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from a fresh copy; otherwise the includes planted by earlier cases
        // would add to the error count.
        SetUp();
        int line = Append(c.file, c.include);
        if (std::string(c.file).starts_with("newfolder/")) line = 1;  // the folder is refused at its first file
        CheckRun run = CheckTree(root);
        EXPECT_EQ(run.status, 1) << run.output;
        const std::string at = std::string(c.file) + ":" + std::to_string(line) + ": " + c.report;
        EXPECT_NE(run.output.find(at), std::string::npos) << at << "\n" << run.output;
        // One mistake must give one error, with no follow-up errors for the same include.
        EXPECT_EQ(Errors(run.output), 1) << run.output;
    }
}

TEST_F(LayerRulesOnTheTree, ANewLoopBetweenGameSubsystemsIsRefused) {
    // game/lights includes game/settings: the reverse include closes a loop. Unlisted, the edge
    // itself is refused; listed, the rules are.
    const int line = Append("game/settings/UIHeader.cpp", "#include \"game/lights/VehicleLamp.h\"");
    CheckRun run = CheckTree(root);
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string edge = "game/settings/UIHeader.cpp:" + std::to_string(line) +
                             ": error: game/settings/ may not include game/lights/ (\"game/lights/VehicleLamp.h\"): "
                             "no edge game/settings -> game/lights in app/kestrovan-layers/rules.txt";
    EXPECT_NE(run.output.find(edge), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("error: include loop: game/lights/ -> game/settings/ -> game/lights/"), std::string::npos)
        << run.output;
    // The loop error is matched without a place, so this note is what leads the reader to the
    // include that closes the loop.
    EXPECT_NE(run.output.find("game/settings/UIHeader.cpp:" + std::to_string(line) + ": note: game/settings/ includes game/lights/ here"),
              std::string::npos)
        << run.output;

    // The bad include is still in the tree; only the rules change, so the second run shows that
    // listing the edge does not excuse the loop.
    Append(kRules, "game/settings -> game/lights");
    run = CheckTree(root);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output.find("no edge game/settings -> game/lights"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("error: the listed edges make a loop: game/lights/ -> game/settings/ -> game/lights/"),
              std::string::npos)
        << run.output;
}

TEST_F(LayerRulesOnTheTree, TheServersAccountsAndHttpStayOutOfALoop) {
    const int line = Append("server/accounts/AccountStore.cpp", "#include \"server/http/HttpService.h\"");
    CheckRun run = CheckTree(root);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("server/accounts/AccountStore.cpp:" + std::to_string(line) +
                              ": error: include loop: server/accounts/ -> server/http/ -> server/accounts/"),
              std::string::npos)
        << run.output;
    // The loop is the only complaint: the include by itself breaks no rule, and is refused because
    // server/http/ already leads back to server/accounts/.
    EXPECT_EQ(Errors(run.output), 1) << run.output;
}

TEST_F(LayerRulesOnTheTree, ANewFolderPassesOnceItHasARuleAndTheRulesRefuseALoop) {
    Append("newfolder/Thing.cpp", "#include \"platform/math.h\"");
    Append(kRules, "newfolder: platform");
    CheckRun run = CheckTree(root);
    EXPECT_EQ(run.status, 0) << run.output;

    // platform/ allowed to include engine/, which includes platform/.
    std::string rules;
    {
        std::ifstream in(root / kRules);
        rules.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The newlines on both sides match the whole line for platform/, which lists nothing, and not
    // the word in the "newfolder: platform" line added above.
    const std::size_t at = rules.find("\nplatform:\n");
    ASSERT_NE(at, std::string::npos);
    // 11 is the length of the text searched for: two newlines, eight letters and a colon.
    rules.replace(at, 11, "\nplatform: engine\n");
    std::ofstream(root / kRules) << rules;
    run = CheckTree(root);
    // The same sources passed a moment ago, so the refusal comes from the rules alone, before any
    // platform/ file includes engine/.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("error: the rules let these folders include each other: engine/ -> platform/ -> engine/"),
              std::string::npos)
        << run.output;
}

}  // namespace
