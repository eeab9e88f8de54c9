// The log file: the last three runs kept beside this one's, one run's log capped.
#include "platform/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs side by side in separate directories;
        // remove_all then clears what an earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("kv-logfile-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "kestrovan.log").string();
        Log::SetEcho(false);
    }
    void TearDown() override {
        Log::SetFile("");
        Log::SetEcho(true);
        fs::remove_all(dir);
    }
    static std::string Read(const std::string& file) {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Plays one run of the program: opens the log at path, writes at most one line and lets go of
    // it, so successive calls stand for successive runs.
    void Run(const std::string& line) {
        Log::SetFile(path);
        if (!line.empty()) Log::Info("{}", line);
        Log::SetFile("");
    }
    fs::path dir;
    std::string path;
};

TEST_F(LogFile, TheLastThreeRunsAreKeptAndAnEmptyLogPushesNoneOut) {
    // Five of the six runs write a line. The newest is in path and the three before it in .1 to
    // .3, so "run one" has dropped off the end.
    for (const char* run : {"run one", "run two", "run three", "run four", "", "run six"}) Run(run);
    EXPECT_NE(Read(path).find("run six"), std::string::npos);
    // The run that wrote nothing (a full disk) was not kept: it pushed "run two" nowhere.
    EXPECT_NE(Read(path + ".1").find("run four"), std::string::npos);
    EXPECT_NE(Read(path + ".2").find("run three"), std::string::npos);
    EXPECT_NE(Read(path + ".3").find("run two"), std::string::npos);
    EXPECT_FALSE(fs::exists(path + ".4"));
}

TEST_F(LogFile, OneRunsLogStopsAtTenMegabytesWithALineSayingSo) {
    Log::SetFile(path);
    const std::string line(1000, 'w');
    // 11 * 1024 lines of 1000 characters are 11,264,000 bytes before any prefix, well past the cap
    // of 10,485,760.
    for (int i = 0; i < 11 * 1024; ++i) Log::Warning("{}", line);
    Log::Info("the console still gets this");
    Log::SetFile("");
    const auto size = fs::file_size(path);
    EXPECT_LE(size, 10u << 20);
    // The slack covers about one long line and the closing note, so a log that stops much too
    // early fails as well.
    EXPECT_GT(size, (10u << 20) - 2000);
    const std::string text = Read(path);
    EXPECT_TRUE(text.ends_with("[Log] this run's log reached 10 MB; later lines go to the console only\n"));
    EXPECT_TRUE(Log::Capture().Contains("the console still gets this"));
}

}  // namespace
}  // namespace kv
