// kestrovan --map FILE: the play scene builds another description, checked as kestrovan-map checks it.
#include "tests/support/Process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace kv::test {
namespace {

namespace fs = std::filesystem;

const char* kStraight = R"({"format": 1, "name": "Straight",
  "spawns": {"offline": {"position": [0, 0.5, 2]}, "online": [
    {"position": [10, 0.5, 2]}, {"position": [20, 0.5, 2]}, {"position": [30, 0.5, 2]}, {"position": [40, 0.5, 2]},
    {"position": [50, 0.5, 2]}, {"position": [60, 0.5, 2]}, {"position": [70, 0.5, 2]}, {"position": [80, 0.5, 2]},
    {"position": [90, 0.5, 2]}, {"position": [100, 0.5, 2]}]},
  "roads": [{"id": "only", "points": [[0, 0, 0], [800, 0, 0]]}],
  "destinations": [{"name": "Far End", "position": [790, 0, 0]}]
})";

// Each run gets a map file, a script and a data folder side by side in the test's own folder.
class MapFlag : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kestrovan-mapflag-" +
                                           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                           "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The same script serves both tests. find is the one command in it that prints, so a
        // played map gives one line and a refused one gives none.
        std::ofstream(dir / "script.txt") << "scene play\nfind tag Teleport\nquit\n";
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes the map and passes it with --map; Errors() then reads the stderr of this run.
    ProcessRun Play(const std::string& map) {
        std::ofstream(dir / "map.json") << map;
        return RunProgram("kestrovan", "--headless --data-dir " + (dir / "data").string() + " --map " +
                                           (dir / "map.json").string() + " --script " + (dir / "script.txt").string(),
                          (dir / "stderr.txt").string());
    }
    std::string Errors() const {
        std::ifstream in(dir / "stderr.txt");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir;
};

TEST_F(MapFlag, ThePlaySceneBuildsTheGivenMap) {
    ProcessRun run = Play(kStraight);
    ASSERT_EQ(run.status, 0) << Errors();
    ASSERT_EQ(run.lines.size(), 1u) << Errors();
    // The object is named after the map's single destination. Finding it alone shows that the
    // built-in map was not built as well.
    EXPECT_EQ(nlohmann::json::parse(run.lines[0])["paths"], nlohmann::json::array({"World/Destinations/Far End"}));
}

TEST_F(MapFlag, AMapWithProblemsIsNotPlayedAndItsProblemsAreNamed) {
    std::string broken = kStraight;
    // The searched text is 11 characters long and occurs once. Its replacement starts at the same
    // column, so the reported position is that of the changed point.
    broken.replace(broken.find("[800, 0, 0]"), 11, "[800, 9000, 0]");
    ProcessRun run = Play(broken);
    // run.status is a wait status, in which exit code 1 is not the number 1, so it has to be
    // decoded.
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_TRUE(run.lines.empty());
    EXPECT_NE(Errors().find("map.json:6:50: /roads/0/points/1: lies outside the world"), std::string::npos) << Errors();
}

}  // namespace
}  // namespace kv::test
