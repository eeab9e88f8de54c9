// The game on a data folder where something other than a file sits in a file's place: it
// starts, says which entry is wrong, runs on the defaults and leaves the entry as it was.
#include "tests/support/Process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// Launches the built game once per parameter, with a folder or a FIFO standing where a data file
// belongs, and judges the run by its exit status, its replies and its stderr. The fixture gives
// each case a temporary folder of its own, which serves as the data folder and also holds the
// script and the captured stderr. The odd entry has to be in place before the launch, since the
// test is about how the game starts. A FIFO with no writer blocks a plain open for reading, so
// that kind also shows that startup does not hang.
enum class Odd { Folder, Fifo };

struct OddEntry {
    const char* name;
    Odd kind;
};

class DataFiles : public ::testing::TestWithParam<OddEntry> {
protected:
    void SetUp() override {
        std::string label = std::string(GetParam().name) + (GetParam().kind == Odd::Folder ? "-dir" : "-fifo");
        // A slash would split the folder name into two levels: server/server.json as a folder
        // gives the label server-server.json-dir.
        std::replace(label.begin(), label.end(), '/', '-');
        dir = fs::temp_directory_path() / ("kestrovan-datafiles-" + label + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Errors() const {
        std::ifstream in(dir / "stderr.txt");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir;
};

TEST_P(DataFiles, TheGameStartsSaysSoAndLeavesTheEntryAlone) {
    const OddEntry odd = GetParam();
    const fs::path entry = dir / odd.name;
    fs::create_directories(entry.parent_path());
    if (odd.kind == Odd::Folder) {
        // Makes the entry and a child in one call; the child shows later whether the folder was
        // emptied or made anew.
        fs::create_directories(entry / "inside");
    } else {
        ASSERT_EQ(::mkfifo(entry.c_str(), 0644), 0);
    }
    {
        // The temporary stream closes at the end of this statement, so the whole script is on disk
        // before the game starts.
        std::ofstream(dir / "script.txt") << "frames 30\npref set Probe int 7\npref get Probe\nquit\n";
    }
    ProcessRun run = RunProgram("kestrovan", "--headless --data-dir " + dir.string() + " --script " +
                                                 (dir / "script.txt").string(),
                                (dir / "stderr.txt").string(), 60);
    ASSERT_EQ(run.status, 0) << "blocked or ended early; its errors:\n" << Errors();
    ASSERT_FALSE(run.lines.empty());
    // The last reply answers `pref get Probe`, so a value set in this run must be readable even
    // when prefs.sqlite is the odd entry.
    EXPECT_EQ(nlohmann::json::parse(run.lines.back())["value"], 7) << "the game runs on";
    EXPECT_EQ(odd.kind == Odd::Folder ? fs::is_directory(entry) : fs::is_fifo(entry), true) << "left as it was";
    if (odd.kind == Odd::Folder) {
        EXPECT_TRUE(fs::exists(entry / "inside"));
    }
    const std::string errors = Errors();
    EXPECT_NE(errors.find(entry.string()), std::string::npos) << errors;
    EXPECT_NE(errors.find("not a file"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFiles,
                         ::testing::Values(OddEntry{"config.json", Odd::Folder}, OddEntry{"config.json", Odd::Fifo},
                                           OddEntry{"consent.json", Odd::Folder}, OddEntry{"consent.json", Odd::Fifo},
                                           OddEntry{"device-id", Odd::Folder}, OddEntry{"device-id", Odd::Fifo},
                                           OddEntry{"prefs.sqlite", Odd::Folder}, OddEntry{"prefs.sqlite", Odd::Fifo},
                                           OddEntry{"kestrovan.log", Odd::Folder},
                                           OddEntry{"kestrovan.log", Odd::Fifo},
                                           OddEntry{"server/server.json", Odd::Folder},
                                           OddEntry{"server/server.json", Odd::Fifo}),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in a case
                             // name, and no duplicates: server/server.json as a FIFO becomes
                             // server_server_json_Fifo, and the ending keeps the two kinds of one
                             // entry apart.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '.' || c == '-' || c == '/') c = '_';
                             return name + (info.param.kind == Odd::Folder ? "_Folder" : "_Fifo");
                         });

}  // namespace
}  // namespace kv::test
