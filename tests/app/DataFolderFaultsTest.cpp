// The data folder as it may be found on a player's machine: shared with a running game,
// read-only, or left by a run that crashed. The game says what it found in one clear line,
// keeps what the player stored, and never waits on another process.
#include "tests/support/Process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kv::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each test gets its own root. The game's folder is root/data, while the script and the captured
// stderr lie beside it, so they don't mix with what the game leaves and a test can lock data down
// without blocking its own files.
class DataFolderFaults : public ::testing::Test {
protected:
    void SetUp() override {
        // Test name and process id together keep two tests, or two runs of one test, out of each
        // other's folder.
        root = fs::temp_directory_path() /
               ("kestrovan-folder-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        fs::permissions(root, fs::perms::all);  // the unprivileged user below reads and writes here
        // The path is set but nothing is created there. The game makes the folder on its first
        // run, and one test puts a plain file in its place.
        data = root / "data";
    }
    void TearDown() override {
        std::error_code ec;
        // Modes are widened before the removal because a test that stopped halfway may leave
        // entries that cannot be written or entered.
        for (const auto& e : fs::recursive_directory_iterator(root, ec)) fs::permissions(e.path(), fs::perms::all, ec);
        fs::remove_all(root, ec);
    }
    // Writes the script afresh, runs the real binary on the data folder and sends its stderr to
    // the file Errors() reads. A wrapper is a command line the program is run under, such as
    // setpriv; empty means none.
    ProcessRun Play(const std::string& script, const std::string& wrapper = "") {
        std::ofstream(root / "script.txt") << script;
        fs::permissions(root / "script.txt", fs::perms::all);
        return RunProgram("kestrovan",
                          "--headless --data-dir " + data.string() + " --script " + (root / "script.txt").string(),
                          (root / "stderr.txt").string(), 60, wrapper);
    }
    // A missing file reads as empty text, so a check that a message is absent means something only
    // next to one that finds an expected message.
    std::string Errors() const {
        std::ifstream in(root / "stderr.txt");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path root, data;
};

TEST_F(DataFolderFaults, ASecondGameRunsOnACopyAndLeavesTheFirstGamesFilesAlone) {
    ASSERT_EQ(Play("pref set Vehicle2 int 3\nquit\n").status, 0) << Errors();
    const std::string firstLog = Read(data / "kestrovan.log");
    // The first game, still running, holds the folder.
    const int held = ::open((data / "kestrovan.lock").c_str(), O_RDWR);
    // O_RDWR comes without O_CREAT, so this also proves that the first run left its lock file
    // behind.
    ASSERT_GE(held, 0);
    // The test process takes the lock itself and keeps it until the close after the second run.
    // LOCK_NB makes a taken lock fail here instead of blocking the test.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    ProcessRun second = Play("pref get Vehicle2\npref set Vehicle2 int 5\npref set Vehicle3 int 3\nquit\n");
    ::close(held);
    ASSERT_EQ(second.status, 0) << Errors();
    // The two sets print no reply, so the single line belongs to the get.
    ASSERT_EQ(second.lines.size(), 1u);
    EXPECT_EQ(json::parse(second.lines[0])["value"], 3) << "the player's choices are read";
    EXPECT_NE(Errors().find("is in use by another game: this one runs on a copy of the preferences"), std::string::npos)
        << Errors();
    EXPECT_EQ(Errors().find("flush"), std::string::npos) << "nothing was lost, so no flush error";
    EXPECT_EQ(Read(data / "kestrovan.log"), firstLog) << "the first game's log is not truncated";

    // With the lock released, this run works on the real store again. It must find 3, not the
    // second game's 5, and no Vehicle3 at all.
    ProcessRun third = Play("pref get Vehicle2\npref has Vehicle3\nquit\n");
    ASSERT_EQ(third.lines.size(), 2u);
    EXPECT_EQ(json::parse(third.lines[0])["value"], 3) << "the copy's changes were not written over the store";
    EXPECT_EQ(json::parse(third.lines[1])["has"], false);
}

TEST_F(DataFolderFaults, AReadOnlyFolderOrStoreIsReadWithAWarningThatChangesAreNotKept) {
    // Root may write anywhere: the read-only runs go as an unprivileged user.
    const std::string asUser = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    // Two rounds: first nothing in the folder can be written, then the folder itself takes new
    // files while the ones already there, prefs.sqlite included, cannot be changed.
    for (bool wholeFolder : {true, false}) {
        SCOPED_TRACE(wholeFolder ? "read-only folder" : "read-only store");
        fs::remove_all(data);
        // The store is filled while everything is still writable, with one int and one string so
        // that both kinds are read back later.
        ASSERT_EQ(Play("pref set Vehicle2 int 3\npref set Username string Budi\nquit\n").status, 0) << Errors();
        const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        const auto traversable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        for (const auto& e : fs::recursive_directory_iterator(data))
            // In the read-only folder its subfolders cannot even be looked into: the embedded
            // server's settings once threw there.
            fs::permissions(e.path(), e.is_directory() && !wholeFolder ? readable | traversable : readable);
        // The folder's own mode is 0555 in the first round and 0777 in the second.
        fs::permissions(data, wholeFolder ? fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec
                                          : fs::perms::all);
        ProcessRun run = Play("pref get Vehicle2\npref get Username\npref set Vehicle2 int 7\npref get Vehicle2\nquit\n",
                              asUser);
        ASSERT_EQ(run.status, 0) << Errors();
        ASSERT_EQ(run.lines.size(), 3u) << Errors();
        EXPECT_EQ(json::parse(run.lines[0])["value"], 3);
        EXPECT_EQ(json::parse(run.lines[1])["value"], "Budi");
        // The third reply comes after the set to 7, so it shows the change held in memory although
        // the store still has 3.
        EXPECT_EQ(json::parse(run.lines[2])["value"], 7) << "a change lasts for the run";
        EXPECT_NE(Errors().find("prefs.sqlite is read-only: the stored settings are used, but changes will not be kept"),
                  std::string::npos)
            << Errors();
        // SQLite gives this text for its OK code. It would turn up if a warning quoted the last
        // SQLite message when no call had failed.
        EXPECT_EQ(Errors().find("not an error"), std::string::npos) << Errors();
        // The next round's remove_all needs write access to the folder to take its entries out.
        fs::permissions(data, fs::perms::all);
    }
}

TEST_F(DataFolderFaults, ThePreviousRunsLogIsKeptBesideTheNewOne) {
    // This run exists to create kestrovan.log; the line appended next stands for the tail of a
    // crashed run.
    ASSERT_EQ(Play("pref set Marker string first-run\nquit\n").status, 0) << Errors();
    { std::ofstream(data / "kestrovan.log", std::ios::app) << "the line the crash left\n"; }
    ASSERT_EQ(Play("quit\n").status, 0) << Errors();
    // The appended line has to be in kestrovan.log.1 and gone from kestrovan.log. Together the two
    // checks rule out both a truncated old log and one that simply grows.
    EXPECT_NE(Read(data / "kestrovan.log.1").find("the line the crash left"), std::string::npos);
    EXPECT_EQ(Read(data / "kestrovan.log").find("the line the crash left"), std::string::npos);
}

TEST_F(DataFolderFaults, ADataDirThatIsAFileSaysSo) {
    fs::create_directories(root);
    // A file now occupies the path given as --data-dir, so the game can neither create the folder
    // nor open a store in it.
    std::ofstream(data) << "not a folder";
    ProcessRun run = Play("pref set X int 1\npref get X\nquit\n");
    ASSERT_EQ(run.status, 0) << Errors();
    EXPECT_NE(Errors().find("is a file, not a folder: nothing is kept this run"), std::string::npos) << Errors();
    // The player's file must survive byte for byte; the game may not replace it with a folder.
    EXPECT_EQ(Read(data), "not a folder");
}

}  // namespace
}  // namespace kv::test
