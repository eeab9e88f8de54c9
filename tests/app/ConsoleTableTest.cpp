// The console's command table: help lists it, a group adds commands as entries, the log starts
// at the process's first line, and arguments read as the operations read them.
#include "tests/support/GameFixture.h"

#include "app/console/ConsoleCommands.h"

#include <nlohmann/json.hpp>

#include <set>
#include <sstream>

namespace kv {
namespace {

using nlohmann::json;

class ConsoleTable : public test::GameFixture {
protected:
    void SetUp() override { Boot(); }
};

// The console is built here instead of through RunScript, so that the test can reach its command
// table. Comparing the two lists whole checks the order as well as the names.
TEST_F(ConsoleTable, HelpListsEveryCommandOfTheTableByName) {
    std::ostringstream out;
    Console console(*engine, out);
    console.Execute("help", 1);
    json help = json::parse(out.str());
    std::vector<std::string> listed;
    for (const auto& c : help["commands"]) {
        listed.push_back(c["name"]);
        EXPECT_TRUE(c["args"].is_string()) << c;
        EXPECT_FALSE(c["about"].get<std::string>().empty()) << c;
    }
    std::vector<std::string> table;
    for (const Command* c : console.commands().All()) table.push_back(c->name);
    EXPECT_EQ(listed, table);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    // These names are written out because help and the table come from the same source: a command
    // missing from both would pass the comparison above. A command added later does not fail this
    // loop.
    for (const char* name : {"call", "click", "down", "find", "focus", "frames", "get", "help", "key", "keydown",
                             "keyup", "log", "pad", "place", "pref", "quit", "resize", "scene", "screenshot",
                             "sounds", "touch", "up", "wait"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
}

TEST_F(ConsoleTable, AGroupOfItsOwnAddsCommandsAsEntries) {
    std::ostringstream out;
    Console console(*engine, out);
    // words() includes the command's own name, so Need(2) asks for one word after it and the reply
    // starts at begin() + 1. For echo a "b c" there are three words and the reply holds "a" and "b
    // c". When Need fails it has already written the usage error, so the handler just returns.
    console.commands().Add({"echo", "WORD...", "prints its words", [](CommandCall& c) {
                                if (!c.Need(2, "echo WORD...")) return;
                                c.Reply({{"words", std::vector<std::string>(c.words().begin() + 1, c.words().end())}});
                            }});
    console.Execute("echo a \"b c\"", 1);
    console.Execute("echo", 2);
    console.Execute("help", 3);
    // The three commands reply with one line each, in the order they ran, so the second line read
    // is the usage error with the line number 2 given to Execute.
    std::istringstream lines(out.str());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(json::parse(line), (json{{"words", {"a", "b c"}}}));
    std::getline(lines, line);
    EXPECT_EQ(json::parse(line), (json{{"error", "usage: echo WORD..."}, {"line", 2}}));
    std::getline(lines, line);
    EXPECT_NE(line.find("\"echo\""), std::string::npos) << "help shows the new entry";
}

TEST_F(ConsoleTable, TheFirstLogGivesTheLinesFromBeforeTheConsoleStarted) {
    Log::Warning("[Test] written before any console");
    // Both logs run in one script with nothing logged between them: the first hands over all lines
    // so far, and the second finds none left. The warning is searched for, since other lines may
    // stand around it.
    auto out = RunScript("log\nlog\n");
    ASSERT_EQ(out.size(), 2u);
    bool seen = false;
    for (const auto& l : out[0]["lines"])
        seen |= l == json{{"level", "warning"}, {"text", "[Test] written before any console"}};
    EXPECT_TRUE(seen) << out[0];
    EXPECT_TRUE(out[1]["lines"].empty());
}

TEST(ConsoleArguments, NumbersAndWordsReadAsWholeValues) {
    // The flags say whether ParseArg accepts the text for each target type. Only acceptance is
    // compared, not the value that was read.
    struct Case {
        const char* text;
        bool asInt, asLong, asFloat, asDouble, asBool;
    };
    // A text must be used up whole, so "12x" fails for every type. A bool takes "0", "1" and
    // "true" here but not "12". 2147483648 is 2^31, too large for int yet fine for long long, and
    // 1e39 is above the float limit of about 3.4e38, which leaves only double.
    const Case cases[] = {
        {"12", true, true, true, true, false},
        {"-7", true, true, true, true, false},
        {"1", true, true, true, true, true},
        {"0", true, true, true, true, true},
        {"true", false, false, false, false, true},
        {"", false, false, false, false, false},
        {"12x", false, false, false, false, false},
        {"2.5", false, false, true, true, false},
        {"2147483648", false, true, true, true, false},         // one past the int range
        {"99999999999999999999", false, false, true, true, false},  // past every integer type
        {"1e39", false, false, false, true, false},             // finite as a double only
        {"nan", false, false, false, false, false},
        {"inf", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The type of the second argument picks the ParseArg overload, so each row needs one
        // variable of each type.
        int i = 0;
        long long l = 0;
        float f = 0;
        double d = 0;
        bool b = false;
        EXPECT_EQ(ParseArg(c.text, i), c.asInt) << c.text;
        EXPECT_EQ(ParseArg(c.text, l), c.asLong) << c.text;
        EXPECT_EQ(ParseArg(c.text, f), c.asFloat) << c.text;
        EXPECT_EQ(ParseArg(c.text, d), c.asDouble) << c.text;
        EXPECT_EQ(ParseArg(c.text, b), c.asBool) << c.text;
    }
}

}  // namespace
}  // namespace kv
