// The unsent events file: read a batch at a time, never whole, and cut to its newest events.
#include "services/remote/AnalyticsBacklog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, named after the process id and the running test, so that
// test processes running side by side do not touch each other's file.
class AnalyticsBacklogFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kv-backlog-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown, and its process id can come round again,
        // so leftovers go first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "analytics.jsonl";
    }
    void TearDown() override { fs::remove_all(dir); }
    // Replaces the whole file; the temporary stream closes at the end of the statement, so the
    // text is written out before the code under test opens it.
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The range is half open: Events(1, 3) gives the lines of e1 and e2, each with its line end.
    static std::string Events(int from, int to) {
        std::string text;
        for (int i = from; i < to; ++i) text += "{\"event\":\"e" + std::to_string(i) + "\"}\n";
        return text;
    }
    fs::path dir, file;
};

TEST_F(AnalyticsBacklogFile, ABatchSkipsOverlongLinesAndStopsBeforeAPartLine) {
    const std::string longLine(AnalyticsBacklog::kMaxLineBytes + 10, 'x');
    Write("a\n" + longLine + "\n\nb\nc\nd-being-written");
    AnalyticsBatch batch = AnalyticsBacklog::ReadBatch(file, 2, 1000);
    EXPECT_EQ(batch.body, "a\nb\n");
    EXPECT_EQ(batch.lines, 2);
    EXPECT_EQ(batch.skipped, 1);
    EXPECT_EQ(batch.bytes, 2 + longLine.size() + 1 + 1 + 2);
    std::string error;
    ASSERT_TRUE(AnalyticsBacklog::DropFront(file, batch.bytes, error)) << error;
    EXPECT_EQ(Read(), "c\nd-being-written");
    batch = AnalyticsBacklog::ReadBatch(file, 10, 1000);
    EXPECT_EQ(batch.body, "c\n") << "a line not yet ended waits";
    // "c\n" takes 2 bytes, one more than the room given.
    batch = AnalyticsBacklog::ReadBatch(file, 10, 1);
    EXPECT_EQ(batch.lines, 0) << "a line beyond the body's room waits for the next batch";
}

TEST_F(AnalyticsBacklogFile, TrimKeepsTheNewestWholeEventsAndCountsTheDroppedOnes) {
    const std::string all = Events(0, 1000);
    struct Case {
        const char* label;
        std::string text;
        std::uintmax_t maxBytes;
        bool trimmed;
        // Dropped events expected; -1 has the loop work the number out from the line ends missing
        // in what was kept.
        long long events;
    };
    // In the second case the last events take 17 bytes each, so at most 11 fit in 200. In the
    // third nothing can be kept, since no whole line exists: 5000 bytes go, yet 0 events.
    const Case cases[] = {
        {"within the cap", all, all.size(), false, 0},
        {"over the cap", all, 200, true, -1},
        {"no line end at all", std::string(5000, '\0'), 100, true, 0},
    };
    for (const Case& c : cases) {
        Write(c.text);
        AnalyticsTrim trim = AnalyticsBacklog::Trim(file, c.maxBytes);
        EXPECT_EQ(trim.trimmed, c.trimmed) << c.label;
        EXPECT_TRUE(trim.error.empty()) << c.label << ": " << trim.error;
        const std::string kept = Read();
        EXPECT_LE(kept.size(), c.maxBytes) << c.label;
        EXPECT_TRUE(c.text.ends_with(kept)) << c.label << ": the newest events are kept";
        if (!kept.empty()) {
            EXPECT_EQ(kept.front(), '{') << c.label << ": whole lines only";
        }
        const long long want = c.events >= 0 ? c.events : static_cast<long long>(std::count(c.text.begin(), c.text.end(), '\n') -
                                                                                   std::count(kept.begin(), kept.end(), '\n'));
        EXPECT_EQ(trim.events, want) << c.label;
        EXPECT_EQ(trim.bytes, c.trimmed ? c.text.size() - kept.size() : 0u) << c.label;
    }
}

TEST_F(AnalyticsBacklogFile, AHugeSparseFileIsCutWithoutReadingItIntoMemory) {
    Write("");
    fs::resize_file(file, 256u << 20);  // zeros without a line end, as a damaged disk leaves them
    { std::ofstream(file, std::ios::app) << Events(0, 3); }
    AnalyticsTrim trim = AnalyticsBacklog::Trim(file, AnalyticsBacklog::kMaxBytes);
    EXPECT_TRUE(trim.trimmed);
    // The zeros run straight into e0's text, so the first line end is the one closing e0, and e0
    // goes with them.
    EXPECT_EQ(Read(), Events(1, 3)) << "the events after the first line end in the kept part";
}

}  // namespace
}  // namespace kv
