// A session recorded by the real game and played back by it, headless.
#include "engine/replay/Recording.h"
#include "platform/input.h"
#include "tests/support/Process.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace kv {
namespace {

// A short drive: the menu, an offline game, lamps, the throttle, a turn and getting out.
constexpr const char* kShortDrive = R"(frames 3
click ConsentOverlay/ButtonAccept
wait 10.6
click AdOverlay/ButtonClose
pref set GameType string Offline
pref set VehicleID int 0
scene play
wait 1
key L
keydown W
wait 3
keydown D
wait 1
keyup D
keyup W
keydown S
wait 3
keyup S
wait 3
click CanvasOffline/PanelKontrol/ButtonWalk
keydown W
wait 1.5
keyup W
state-hash
quit
)";

class Replay : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kv-replay-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    /// Records the short drive; the state-hash line the script printed. `wrapper` runs before
    /// the game (an environment).
    nlohmann::json Record(const fs::path& file, const std::string& wrapper = "") {
        std::ofstream(dir_ / "drive.txt") << kShortDrive;
        auto run = test::RunProgram("kestrovan", "--headless --seed 11 --data-dir " + (dir_ / "data").string() +
                                                     " --record " + file.string() + " --script " +
                                                     (dir_ / "drive.txt").string(),
                                    (dir_ / "record.err").string(), 240, wrapper);
        EXPECT_EQ(run.status, 0);
        for (auto& line : run.lines) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.contains("hash")) return j;
        }
        ADD_FAILURE() << "the script printed no state-hash";
        return {};
    }
    test::ProcessRun Play(const fs::path& file, const std::string& wrapper = "") {
        return test::RunProgram("kestrovan", "--headless --replay " + file.string(), (dir_ / "replay.err").string(),
                                240, wrapper);
    }
    static nlohmann::json Last(const test::ProcessRun& run) {
        for (auto it = run.lines.rbegin(); it != run.lines.rend(); ++it)
            if (auto j = nlohmann::json::parse(*it, nullptr, false); j.is_object()) return j;
        return {};
    }
    fs::path dir_;
};

TEST_F(Replay, ARecordedDriveReplaysToTheSameHashEveryTime) {
    fs::path file = dir_ / "drive.kvrec";
    nlohmann::json recorded = Record(file);
    ASSERT_TRUE(recorded.contains("hash"));
    std::string error;
    auto rec = Recording::Load(file, error);
    ASSERT_TRUE(rec) << error;
    EXPECT_GT(rec->hashes.size(), 15u);  // one a second
    for (int i = 0; i < 2; ++i) {
        auto run = Play(file);
        EXPECT_EQ(run.status, 0);
        nlohmann::json end = Last(run);
        EXPECT_EQ(end.value("hash", ""), recorded["hash"]) << end.dump();
        EXPECT_EQ(end.value("replayed", 0), recorded["frame"].get<int>());
    }
}

// A player's folder holds what earlier sessions downloaded and answered (the banner cache, the
// horns, the consent): the game reads those directly, so the recording must carry them.
TEST_F(Replay, ADriveOnAUsedDataFolderReplaysToTheSameHash) {
    Record(dir_ / "first.kvrec");
    ASSERT_TRUE(fs::exists(dir_ / "data" / "consent.json"));
    fs::path file = dir_ / "again.kvrec";
    nlohmann::json recorded = Record(file);
    ASSERT_TRUE(recorded.contains("hash"));
    auto run = Play(file);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Last(run).value("hash", ""), recorded["hash"]) << Last(run).dump();
}

// The lamps follow the local hour: a replay reads the clock in the recorded zone, not its own.
TEST_F(Replay, AReplayInAnotherTimeZoneReplaysToTheSameHash) {
    fs::path file = dir_ / "drive.kvrec";
    nlohmann::json recorded = Record(file, "env TZ=Asia/Tokyo");
    ASSERT_TRUE(recorded.contains("hash"));
    std::string error;
    auto rec = Recording::Load(file, error);
    ASSERT_TRUE(rec) << error;
    EXPECT_EQ(rec->timeZone, "Asia/Tokyo");
    auto run = Play(file, "env TZ=America/Los_Angeles");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Last(run).value("hash", ""), recorded["hash"]) << Last(run).dump();
}

TEST_F(Replay, AKeyMovedByOneFrameDivergesAtTheSecondItActs) {
    fs::path file = dir_ / "drive.kvrec";
    Record(file);
    std::string error;
    auto rec = Recording::Load(file, error);
    ASSERT_TRUE(rec) << error;
    // The throttle's press (W), a frame later.
    auto key = std::find_if(rec->events.begin(), rec->events.end(), [](const InputEvent& e) {
        return e.kind == InputEvent::Kind::KeyDown && e.a == static_cast<int32_t>(KeyCode::W);
    });
    ASSERT_NE(key, rec->events.end());
    uint32_t moved = ++key->frame;
    ASSERT_TRUE(std::is_sorted(rec->events.begin(), rec->events.end(),
                               [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; }));
    ASSERT_TRUE(rec->Save(file, error)) << error;
    // The first second's hash taken once the press would have landed.
    auto mark = std::find_if(rec->hashes.begin(), rec->hashes.end(), [&](const HashMark& h) { return h.frame > moved - 1; });
    ASSERT_NE(mark, rec->hashes.end());

    auto run = Play(file);
    EXPECT_NE(run.status, 0);
    nlohmann::json end = Last(run);
    ASSERT_TRUE(end.contains("diverged")) << end.dump();
    EXPECT_EQ(end["diverged"].get<uint32_t>(), mark->frame);
    EXPECT_FALSE(end["objects"].empty());
    EXPECT_TRUE(std::find(end["objects"].begin(), end["objects"].end(), "Truck_0") != end["objects"].end())
        << end.dump();
}

TEST_F(Replay, ARecordingOfAnotherBuildIsRefused) {
    Recording rec;
    rec.build = "another build";
    rec.prefs = "[]";
    std::string error;
    ASSERT_TRUE(rec.Save(dir_ / "other.kvrec", error)) << error;
    auto run = Play(dir_ / "other.kvrec");
    EXPECT_NE(run.status, 0);
    std::ifstream err(dir_ / "replay.err");
    std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("recorded by another build"), std::string::npos) << text;
    EXPECT_NE(text.find("floating-point"), std::string::npos) << text;
}

}  // namespace
}  // namespace kv
