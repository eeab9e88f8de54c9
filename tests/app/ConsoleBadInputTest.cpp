// Bytes and numbers a script may send that the console cannot take as they are: every reply
// is still one line of valid JSON, the store keeps the bytes it was given, and the game runs on.
#include "tests/support/GameFixture.h"
#include "tests/support/Process.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace kv {
namespace {

using nlohmann::json;

class ConsoleBadInput : public test::GameFixture {
protected:
    void SetUp() override { Boot(); }
};

TEST_F(ConsoleBadInput, TextThatIsNotUtf8IsRepliedWithReplacementCharacters) {
    GameObject::Create("Sign\xfe\xff");
    Log::Warning("[Test] a line with \xc3 half a letter");
    // Each was an uncaught json type_error that ended the process.
    auto out = RunScript("\xff\n"
                         "pref set Plate string B \xff" "1234\n"
                         "pref get Plate\n"
                         "find name Sign\xfe\xff\n"
                         "get Sign\xfe\xff\n"
                         "get Nowhere\xc0\n"
                         "log\n");
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0]["error"], "unknown command: \xef\xbf\xbd");
    EXPECT_EQ(out[1]["value"], "B \xef\xbf\xbd" "1234");
    EXPECT_EQ(out[2]["paths"], json::array({"Sign\xef\xbf\xbd\xef\xbf\xbd"}));
    EXPECT_EQ(out[3]["name"], "Sign\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(out[4]["error"], "no object at Nowhere\xef\xbf\xbd");
    bool logged = false;
    for (const auto& line : out[5]["lines"]) logged |= line["text"] == "[Test] a line with \xef\xbf\xbd half a letter";
    EXPECT_TRUE(logged);
    EXPECT_EQ(engine->prefs().GetString("Plate"), "B \xff" "1234") << "the store keeps the bytes it was given";
}

TEST_F(ConsoleBadInput, FloatsOutsideThirtyTwoBitsAreRefusedAndNothingIsStored) {
    for (const char* value : {"1e39", "-1e39", "3.5e38", "1e400", "inf", "nan"}) {
        SCOPED_TRACE(value);
        auto out = RunScript(std::string("pref set Far float ") + value + "\npref has Far\n");
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0]["error"], std::string("bad float: ") + value + " (a finite 32-bit float, at most 3.4e38)");
        EXPECT_EQ(out[1]["has"], false);
    }
    auto out = RunScript("pref set Far float 3.4e38\npref get Far\n");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0]["value"].get<float>(), 3.4e38f);
}

// The same through the game's own binary, across two launches on one data folder.
TEST(ConsoleBadBytes, AStoredStringThatIsNotUtf8IsReadOnEveryLaterLaunch) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kestrovan-badbytes-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto run = [&](const std::string& script) {
        std::ofstream(dir / "script.txt", std::ios::binary) << script;
        return test::RunProgram("kestrovan",
                                "--headless --data-dir " + (dir / "data").string() + " --script " +
                                    (dir / "script.txt").string(),
                                (dir / "stderr.txt").string());
    };
    test::ProcessRun first = run("\xff\npref set Plate string \xff\xfe\n");
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(first.lines.size(), 1u);
    EXPECT_TRUE(json::accept(first.lines[0]));
    test::ProcessRun second = run("pref get Plate\n");
    ASSERT_EQ(second.status, 0);
    ASSERT_EQ(second.lines.size(), 1u);
    EXPECT_EQ(json::parse(second.lines[0])["value"], "\xef\xbf\xbd\xef\xbf\xbd");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kv
