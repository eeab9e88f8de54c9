/*
 * Checks the map checker by planting faults in copies of one small sound map and reading back what
 * it reports: a JSON pointer, a line, a column and a message for each problem. Most tests edit the
 * map text with `Replace`, hand it to `CheckMap` and look for the expected problem; others build
 * text from scratch, read files through `CheckMapFile` or run the `kestrovan-map` command for its
 * exit code. The edits match exact text, spaces and line breaks included, so a change to the
 * layout or numbers of `kSmallMap` must be carried into the fragments and expected values that
 * rest on it.
 */
#include "tools/world/MapDescription.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <unistd.h>

namespace kv {
namespace {

// A small sound map; the tests plant faults in copies of it.
const char* kSmallMap = R"({
  "format": 1,
  "name": "Test Loop",
  "spawns": {
    "offline": {"position": [0, 0.5, 2], "yaw": 90},
    "online": [
      {"position": [10, 0.5, 2]}, {"position": [20, 0.5, 2]}, {"position": [30, 0.5, 2]},
      {"position": [40, 0.5, 2]}, {"position": [50, 0.5, 2]}, {"position": [60, 0.5, 2]},
      {"position": [70, 0.5, 2]}, {"position": [80, 0.5, 2]}, {"position": [90, 0.5, 2]},
      {"position": [100, 0.5, 2]}
    ]
  },
  "roads": [
    {"id": "main", "points": [[0, 0, 0], [500, 0, 0]]},
    {"id": "side", "points": [[500, 0, 0], [500, 0, 300]], "roadWidth": 7}
  ],
  "lanes": [
    {"id": "main+", "road": "main", "offset": -2.5, "next": ["side+"]},
    {"id": "side+", "road": "side", "offset": -1.75}
  ],
  "gps": {
    "nodes": [{"id": "a", "position": [0, 0, 0]}, {"id": "b", "position": [500, 0, 0]}],
    "links": [{"from": "a", "to": "b", "twoWay": true}]
  },
  "destinations": [
    {"name": "Depot", "position": [250, 0, 12], "yaw": 0}
  ]
})";

// Changes the first occurrence only, so `from` must be long enough to pick out the right place:
// `"yaw": 90}` is the offline spawn, `"yaw": 0}` the depot. A fragment that is not found fails the
// test and returns the text unchanged, so a stale fragment shows up as itself and not just as a
// fault that went unreported.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

int LineOf(const std::string& text, const std::string& fragment) {
    auto at = text.find(fragment);
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

TEST(MapCheck, SmallMapIsSound) {
    MapCheck check = CheckMap(kSmallMap);
    // Each problem is printed before the assertion ends the test, so a failure says what was
    // found. The assertion must still come before `check.map` is dereferenced.
    for (const auto& p : check.problems) ADD_FAILURE() << FormatProblem("small", p);
    ASSERT_TRUE(check.ok());
    EXPECT_EQ(check.map->roads.size(), 2u);
    // The main road runs 500 m and the side road 300 m, which makes 800.
    EXPECT_NEAR(check.map->RoadLength(), 800.0f, 0.5f);
    EXPECT_EQ(check.map->lanes[0].next, std::vector<std::string>{"side+"});
}

TEST(MapCheck, ThreePlantedFaultsAreAllReportedInPlace) {
    // The three faults differ in kind: a lane name that leads nowhere, a position too far from a
    // road and a string where a number belongs. All must come out of one run, so none may stop the
    // checker from reaching the others.
    std::string text = Replace(kSmallMap, R"("next": ["side+"])", R"("next": ["side+", "ghost"])");
    // At z = 12 the depot is 12 m from the main road. At z = 400 the nearest road point is the end
    // of the side road, (500, 300), about 269 m away.
    text = Replace(text, R"("position": [250, 0, 12])", R"("position": [250, 0, 400])");
    text = Replace(text, R"("yaw": 90})", R"("yaw": "ninety"})");
    MapCheck check = CheckMap(text);
    ASSERT_EQ(check.problems.size(), 3u);
    std::map<std::string, MapProblem> byPointer;
    // Keyed by pointer so the checks below do not depend on the order of reporting. The count of
    // three is asserted first because two problems with one pointer would merge here, and each
    // `ASSERT_TRUE` on `count` keeps `operator[]` from quietly adding an empty problem.
    for (const auto& p : check.problems) byPointer[p.pointer] = p;
    ASSERT_TRUE(byPointer.count("/spawns/offline/yaw"));
    EXPECT_NE(byPointer["/spawns/offline/yaw"].message.find("malformed number"), std::string::npos);
    EXPECT_EQ(byPointer["/spawns/offline/yaw"].line, LineOf(text, "ninety"));
    ASSERT_TRUE(byPointer.count("/lanes/0/next/1"));
    EXPECT_EQ(byPointer["/lanes/0/next/1"].line, LineOf(text, "ghost"));
    EXPECT_NE(byPointer["/lanes/0/next/1"].message.find("'ghost' does not exist"), std::string::npos);
    ASSERT_TRUE(byPointer.count("/destinations/0/position"));
    EXPECT_EQ(byPointer["/destinations/0/position"].line, LineOf(text, "[250, 0, 400]"));
    EXPECT_NE(byPointer["/destinations/0/position"].message.find("from the nearest road"), std::string::npos);
    // Reported in file order, each with its column.
    EXPECT_LT(check.problems[0].line, check.problems[2].line);
    // `rfind` with position 0 can match only at the very start, so this asks whether the line
    // begins with the file name and a colon.
    EXPECT_EQ(FormatProblem("m.json", byPointer["/lanes/0/next/1"]).rfind("m.json:", 0), 0u);
}

TEST(MapCheck, EachKindOfFaultIsNamed) {
    struct Case {
        const char* from;
        const char* to;
        const char* pointer;
        const char* message;
    };
    // Each row is an edit, the pointer where the fault must be reported and a piece of its
    // message. The row that removes a spawn point takes the comma and line break before it too, or
    // the trailing comma would be a syntax error instead of a list of nine. The lane offset of -9
    // is off the paving because the side road is 7 m wide, 3.5 m to each side of its centre.
    const Case cases[] = {
        {R"({"id": "side", "points")", R"({"id": "main", "points")", "/roads/1/id", "duplicate id 'main'"},
        {R"("road": "side")", R"("road": "lane")", "/lanes/1/road", "road 'lane' does not exist"},
        {R"("points": [[500, 0, 0], [500, 0, 300]])", R"("points": [[500, 0, 0]])", "/roads/1/points",
         "needs at least 2 points"},
        {R"([500, 0, 300])", R"([500, 0])", "/roads/1/points/1", "expected a position"},
        {R"("to": "b")", R"("to": "c")", "/gps/links/0/to", "GPS node 'c' does not exist"},
        {R"({"position": [100, 0.5, 2]})", R"({"position": [100, 0.5, 2], "yaww": 3})", "/spawns/online/9/yaww",
         "unknown key 'yaww'"},
        {R"(,
      {"position": [100, 0.5, 2]})", "", "/spawns/online", "needs at least 10 online spawn points, has 9"},
        {R"("offset": -1.75)", R"("offset": -9)", "/lanes/1/offset", "off the paved road"},
        {R"("format": 1)", R"("format": 2)", "/format", "format 1"},
    };
    // One problem must match both pointer and message, but others may stand beside it. Renaming
    // the road "side" to "main", for instance, also leaves the lane "side+" naming a road that is
    // gone.
    for (const Case& c : cases) {
        MapCheck check = CheckMap(Replace(kSmallMap, c.from, c.to));
        bool found = false;
        for (const auto& p : check.problems)
            found |= p.pointer == c.pointer && p.message.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << c.pointer << ": " << c.message;
        EXPECT_FALSE(check.ok());
    }
}

TEST(MapCheck, AreasNeedRealGatesAndTerrainWallsOnePerSegment) {
    // The outline has four corners, so gate [3, 0] is the edge from the last corner back to the
    // first, while [0, 2] joins opposite corners and is no edge. The terrain strip has two points,
    // hence one segment, but two `wallLeft` entries.
    std::string text = Replace(kSmallMap, R"("lanes": [)",
                               R"("areas": [{"id": "yard", "outline": [[0, 10], [20, 10], [20, 30], [0, 30]],
                                             "gates": [[3, 0], [0, 2]]}],
                                  "terrain": [{"id": "t", "points": [[0, 0, 0], [100, 0, 0]], "wallLeft": [true, false]}],
                                  "lanes": [)");
    MapCheck check = CheckMap(text);
    ASSERT_EQ(check.problems.size(), 2u);
    EXPECT_EQ(check.problems[0].pointer, "/areas/0/gates/1");
    EXPECT_EQ(check.problems[1].pointer, "/terrain/0/wallLeft");
    // The map is filled in even though problems were found: the false gate is left out and the
    // good one kept.
    EXPECT_EQ(check.map->areas[0].gates.size(), 1u) << "the closing edge (3, 0) is a gate";
}

TEST(MapCheck, HugeNumberIsMalformedWithItsPlace) {
    // 1e999 is beyond what a double can hold, so the number fails while being read, before a limit
    // of the map could apply to it.
    std::string text = Replace(kSmallMap, R"("yaw": 0})", R"("yaw": 1e999})");
    MapCheck check = CheckMap(text);
    ASSERT_EQ(check.problems.size(), 1u);
    EXPECT_EQ(check.problems[0].message, "1e999 is too large to be read as a number");
    EXPECT_EQ(check.problems[0].message.find("json.exception"), std::string::npos) << "no library text";
    EXPECT_EQ(check.problems[0].line, LineOf(text, "1e999"));
}

TEST(MapCheck, AWellFormedNumberTooLargeSaysWhatItIsAndTheLimit) {
    // 1e30 fits a float, so unlike 1e999 it can be read, and it is the map's own limit that
    // rejects it.
    std::string text = Replace(kSmallMap, R"("yaw": 90})", R"("yaw": 1e30})");
    MapCheck check = CheckMap(text);
    ASSERT_EQ(check.problems.size(), 1u);
    EXPECT_EQ(check.problems[0].pointer, "/spawns/offline/yaw");
    EXPECT_EQ(check.problems[0].message, "1e+30 is beyond the map's limit of 1e+07 either side of zero");
}

TEST(MapCheck, SyntaxErrorsGiveTheirLineAndColumn) {
    std::string text = "{\n  \"format\": 1,\n  \"name\": \"x\" \"roads\": []\n}";
    MapCheck check = CheckMap(text);
    ASSERT_EQ(check.problems.size(), 1u);
    // Text that is not valid JSON yields no map at all, unlike a fault in well-formed text.
    EXPECT_FALSE(check.map.has_value());
    EXPECT_EQ(check.problems[0].line, 3);
    // On that line the quote that opens "roads" is at column 15 and the one that closes it at
    // column 21. The range accepts a parser that points at either end of the token.
    EXPECT_GE(check.problems[0].column, 15) << "at or just after the unexpected \"roads\"";
    EXPECT_LE(check.problems[0].column, 21);
}

TEST(MapCheck, FirstMapIsSoundAndBigEnough) {
    MapCheck check = CheckMapFile(std::string(KESTROVAN_SOURCE_DIR) + "/assets/maps/first.json");
    for (const auto& p : check.problems) ADD_FAILURE() << FormatProblem("first.json", p);
    ASSERT_TRUE(check.ok());
    const MapDescription& map = *check.map;
    EXPECT_GE(map.RoadLength(), 8000.0f);
    EXPECT_GE(map.onlineSpawns.size(), 10u);
    EXPECT_FALSE(map.crossroads.empty());
    EXPECT_FALSE(map.cranes.empty());
    EXPECT_FALSE(map.mud.empty());
    EXPECT_FALSE(map.crosswalks.empty());
    // Junctions: places where three or more road ends meet.
    std::map<std::pair<float, float>, int> ends;
    // Ends meet only if their x and z are exactly equal as floats; height is not compared. Roads
    // drawn to the same junction must therefore repeat its coordinates exactly, or they count as
    // separate places.
    for (const auto& r : map.roads) {
        ++ends[{r.points.front().x, r.points.front().z}];
        ++ends[{r.points.back().x, r.points.back().z}];
    }
    int junctions = 0;
    for (const auto& [at, count] : ends) junctions += count >= 3;
    EXPECT_GE(junctions, 4);
    // A hill steeper than the roads allow: the sampled climb is cut to the limit.
    bool limited = false;
    for (const auto& r : map.roads) {
        auto s = r.Sampled();
        // The metre of slack keeps small sampling differences from counting: a road written to end
        // at 12 m counts if its samples end at 10 m, but not at 11.5 m. One such road is enough.
        limited |= s.back().y + 1.0f < r.points.back().y;
    }
    EXPECT_TRUE(limited);
    // Every lane of a two-way road has a partner running the other way.
    std::set<std::string> ids;
    for (const auto& l : map.lanes) ids.insert(l.id);
    // Partners are found by name alone: a road "main" needs lanes "main+" and "main-". Their
    // actual direction is not compared.
    for (const auto& r : map.roads) EXPECT_TRUE(ids.count(r.id + "+") && ids.count(r.id + "-")) << r.id;
}

TEST(MapCheck, CommandExitsByWhatItFound) {
    namespace fs = std::filesystem;
    // Its own folder: other checkouts may run the same suite at the same time.
    auto dir = fs::temp_directory_path() / ("kestrovan-map-check-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(dir / "good.json") << kSmallMap;
    std::ofstream(dir / "bad.json") << Replace(kSmallMap, R"("next": ["side+"])", R"("next": ["nowhere"])");
    auto run = [&](const std::string& args) {
        std::string cmd = std::string(KESTROVAN_BIN_DIR) + "/kestrovan-map " + args + " > /dev/null 2>&1";
        // `std::system` returns a wait status, not the exit code, so it has to be unpacked. A run
        // that did not exit normally becomes -1, which matches none of the expected codes.
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // The exit code tells a sound map (0) from one with faults (1) and from a file that is not
    // there (2).
    EXPECT_EQ(run("check " + (dir / "good.json").string()), 0);
    EXPECT_EQ(run("check " + (dir / "bad.json").string()), 1);
    EXPECT_EQ(run("check " + (dir / "missing.json").string()), 2);
    EXPECT_EQ(run("verify"), 2);
    fs::remove_all(dir);
}

// A list of `count` copies of `entry`, comma separated.
std::string Many(const std::string& entry, std::size_t count) {
    std::string out;
    // Two extra characters per entry leave room for the separators, so the long lists do not
    // reallocate as they grow.
    out.reserve((entry.size() + 2) * count);
    for (std::size_t i = 0; i < count; ++i) out += (i ? ", " : "") + entry;
    return out;
}

// The pointer must be equal and the message need only contain the text, and both must hold for the
// same problem. Other problems in the check are ignored.
bool HasProblem(const MapCheck& check, const std::string& pointer, const std::string& message) {
    for (const auto& p : check.problems)
        if (p.pointer == pointer && p.message.find(message) != std::string::npos) return true;
    return false;
}

TEST(MapCheck, NestingPastTheLimitIsOneProblemAtItsBracket) {
    // 100,000 levels overflowed the locator's stack; 30,000 took 2 GB of pointers.
    for (std::size_t depth : {33u, 1000u, 100000u}) {
        SCOPED_TRACE(depth);
        std::string text = "{\"format\": 1,\n  \"name\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
        MapCheck check = CheckMap(text);
        ASSERT_EQ(check.problems.size(), 1u);
        EXPECT_EQ(check.problems[0].message, "nested deeper than 32 levels");
        EXPECT_EQ(check.problems[0].line, 2);
        EXPECT_EQ(check.problems[0].column, 11 + 31) << "the 32nd bracket of the list opens the 33rd level";
        EXPECT_FALSE(check.map.has_value());
    }
    // Brackets inside strings do not count.
    EXPECT_TRUE(CheckMap(Replace(kSmallMap, R"("name": "Test Loop")", "\"name\": \"" + std::string(100, '[') + "\""))
                    .ok());
}

TEST(MapCheck, ProblemsPastTheCapAreCountedInFileOrder) {
    for (std::size_t count : {10u, 200u, 201u, 20000u}) {
        SCOPED_TRACE(count);
        std::string keys;
        // Each stray key is one unknown-key problem on a line of its own. The trailing comma keeps
        // the JSON valid, because `"format"` still follows.
        for (std::size_t i = 0; i < count; ++i) keys += "\n  \"stray" + std::to_string(i) + "\": 0,";
        const std::string text = Replace(kSmallMap, "{\n  \"format\": 1,", "{" + keys + "\n  \"format\": 1,");
        MapCheck check = CheckMap(text);
        ASSERT_EQ(check.problems.size(), std::min<std::size_t>(count, MapLimits::kListedProblems));
        // Nothing may be lost past the cap: listed and unlisted problems together make the number
        // planted. Below the cap `unlisted` must therefore be 0.
        EXPECT_EQ(check.problems.size() + check.unlisted, count);
        for (std::size_t i = 0; i < check.problems.size(); ++i) {
            EXPECT_EQ(check.problems[i].line, static_cast<int>(i) + 2);
            EXPECT_EQ(check.problems[i].pointer, "/stray" + std::to_string(i));
        }
        const auto lines = FormatProblems("m.json", check);
        EXPECT_EQ(lines.back().find("more problem") != std::string::npos, count > MapLimits::kListedProblems);
    }
}

TEST(MapCheck, AFileTooLargeOrNotAFileIsOneProblem) {
    // One byte over the limit, and nothing but spaces: the message must be about the size, not
    // about the empty content.
    MapCheck big = CheckMap(std::string(MapLimits::kFileBytes + 1, ' '));
    ASSERT_EQ(big.problems.size(), 1u);
    EXPECT_NE(big.problems[0].message.find("a map is at most 16777216 bytes"), std::string::npos);

    namespace fs = std::filesystem;
    auto dir = fs::temp_directory_path() / ("kestrovan-map-folder-" + std::to_string(::getpid()));
    // Makes `inside.json` itself a folder, so its name looks like a map file and only the file
    // system can tell.
    fs::create_directories(dir / "inside.json");
    MapCheck folder = CheckMapFile((dir / "inside.json").string());
    ASSERT_EQ(folder.problems.size(), 1u);
    EXPECT_EQ(folder.problems[0].message, "cannot read the file: it is a folder, not a file");
    fs::remove_all(dir);
}

// Descriptions the checker let through before, each of which the builder could not build: out
// of memory, minutes of loading, a crash in the physics mesh tree, or a lane that never ends.
TEST(MapCheck, WhatTheBuilderCannotBuildIsNamed) {
    struct Case {
        std::string from, to;
        const char* pointer;
        const char* message;
    };
    // An unfinished piece: each row that uses it adds the outline, closes the area and the list,
    // and puts back the `"lanes": [` it replaced.
    const std::string yard = R"("areas": [{"id": "yard", "outline": )";
    // 256 points, 10 m apart in x, with z going back and forth between 0 and 20, so the road bends
    // at every inner point. That is exactly the most points a road may have, so one copy can fail
    // only on its samples, and two copies fail on the count of 512.
    const std::string zigzag = [] {
        std::string points;
        for (int i = 0; i < 256; ++i) points += std::string(i ? ", " : "") + "[" + std::to_string(i * 10) + ", 0, " + (i % 2 ? "20" : "0") + "]";
        return points;
    }();
    // The numbers are chosen to pass the neighbouring limits and break the one named. 7500000 is
    // under the 1e7 limit for numbers but outside the world. A 1900 m square is within the 2000 m
    // span and has 7600 m of fence, under 8000, so only six together are too much. A climb of 4000
    // m over 300 m is 85.7 degrees.
    const Case cases[] = {
        {R"("lanes": [)", yard + R"([[0, 10], [7500000, 10], [20, 30]]}], "lanes": [)", "/areas/0/outline/1",
         "lies outside the world"},
        {R"("lanes": [)", yard + R"([[0, 40], [20000, 40], [20000, 20040], [0, 20040]]}], "lanes": [)", "/areas/0/outline",
         "spans 20000 m; an area is at most 2000 m across"},
        {R"("lanes": [)", R"("areas": [)" + Many(R"({"id": "a", "outline": [[0, 40], [1900, 40], [1900, 1940], [0, 1940]]})", 6) + R"(], "lanes": [)",
         "/areas", "of fence; a map has at most 8000 m"},
        {R"([[0, 0, 0], [500, 0, 0]]})", "[" + zigzag + R"(], "cornerSegments": 64})", "/roads/0",
         "samples to up to 16896 points; a road has at most 4096"},
        {R"([[0, 0, 0], [500, 0, 0]]})", "[" + zigzag + ", " + zigzag + "]}", "/roads/0/points", "has 512 points; at most 256"},
        {R"([[500, 0, 0], [500, 0, 300]])", R"([[500, 0, 0], [500, 10000000, 300]])", "/roads/1/points/1",
         "lies outside the world"},
        {R"([[500, 0, 0], [500, 0, 300]])", R"([[500, 0, 0], [500, 4000, 300]])", "/roads/1/points",
         "the road climbs 85.7 degrees, more than its maxIncline of 5.0"},
        {R"([[500, 0, 0], [500, 0, 300]])", R"([[500, 0, 0], [24000, 0, 24000], [-24000, 0, 24000], [-24000, 0, -24000]])",
         "/roads/1", "m long; a road is at most 50000 m"},
        {R"("destinations": [)", R"("streetLamps": [)" + Many(R"({"position": [0, 0, 0]})", 3000) + R"(], "destinations": [)",
         "/streetLamps", "has 3000 entries; a map has at most 2048"},
        {R"({"id": "side+", "road": "side", "offset": -1.75})",
         Many(R"({"id": "side+", "road": "main", "offset": -1.75})", 1) + ", " +
             Many(R"({"id": "x", "road": "long", "offset": 1})", 40),
         "/lanes", "waypoints; a map has at most 40000"},
        {R"("roadWidth": 7})", R"("roadWidth": 7, "cornerRadius": 1e6})", "/roads/1/cornerRadius", "from 0 to 1000 m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string text = Replace(kSmallMap, c.from, c.to);
        // Compared as `std::string` because `==` on two `const char*` would compare addresses. The
        // added road is 40000 m long, within the 50000 m limit, so it is the 40 lanes along it
        // that break the waypoint limit.
        if (std::string(c.pointer) == "/lanes")  // a road long enough for many waypoints
            text = Replace(text, R"({"id": "main", "points")",
                           R"({"id": "long", "points": [[0, 0, 0], [20000, 0, 0], [20000, 0, 20000]]}, {"id": "main", "points")");
        MapCheck check = CheckMap(text);
        EXPECT_TRUE(HasProblem(check, c.pointer, c.message));
        // Holds for every problem, side effects of the edit included: each must have a real line,
        // as 0 would mean its place was not found.
        for (const auto& p : check.problems) EXPECT_GT(p.line, 0) << p.message;
        if (!HasProblem(check, c.pointer, c.message))
            for (const auto& p : check.problems) ADD_FAILURE() << FormatProblem("mutant", p);
    }
}

TEST(MapCheck, SceneryIsReadCheckedAndKeptOutOfTheWay) {
    // Sound: a row of buildings along the main road, trees on the side road, a sign, a car and hills.
    const std::string scenery = R"("scenery": {
    "seed": 3,
    "buildings": [{"id": "row", "start": [120, 0, 14], "end": [480, 0, 14], "side": "right", "floors": [1, 3]}],
    "trees": [{"road": "side", "offset": 9, "spacing": 12}],
    "signs": [{"kind": "speed", "limit": 50, "position": [300, 0, -9], "yaw": 90}],
    "parkedCars": [{"position": [400, 0, -9.5], "yaw": 90}],
    "hills": [{"road": "main", "height": [10, 30]}]
  },
  "destinations": [)";
    // The scenery text ends with the same `"destinations": [` that it replaces, so the list that
    // follows stays intact.
    const std::string sound = Replace(kSmallMap, R"("destinations": [)", scenery);
    MapCheck ok = CheckMap(sound);
    for (const auto& p : ok.problems) ADD_FAILURE() << FormatProblem("scenery", p);
    // The edits below start from this map, so it has to be sound first; otherwise a problem could
    // not be put down to the edit.
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.map->scenery.seed, 3u);
    EXPECT_EQ(ok.map->scenery.signs.at(0).kind, SignKind::Speed);

    struct Case {
        std::string from, to;
        const char* pointer;
        const char* message;
    };
    // Several rows move one thing a short way into room that must stay free: the sign from 9 m to
    // 3 m off the centre of the main road, the car to 7 m from the spawn point at (50, 2), or to 8
    // m from the depot at (250, 12). In the last row a spacing of 3 is the least allowed, so each
    // of the 70 tree rows is fine alone and only their total is too large.
    const Case cases[] = {
        {R"("seed": 3)", R"("seed": 3, "forest": true)", "/scenery/forest", "unknown key 'forest'"},
        {R"("side": "right", "floors")", R"("side": "both", "floors")", "/scenery/buildings/0/side", "on one side"},
        {R"("floors": [1, 3])", R"("floors": [3, 1])", "/scenery/buildings/0/floors", "least first"},
        {R"("road": "side", "offset": 9)", R"("road": "lane", "offset": 9)", "/scenery/trees/0/road", "road 'lane' does not exist"},
        {R"("spacing": 12)", R"("spacing": 12, "to": 900)", "/scenery/trees/0", "along a road of 300.0 m"},
        {R"("spacing": 12)", R"("spacing": 1)", "/scenery/trees/0/spacing", "from 3 to 500"},
        {R"("limit": 50)", R"("limit": 55)", "/scenery/signs/0/limit", "30, 40, 50, 60 or 80"},
        {R"("kind": "speed")", R"("kind": "yield")", "/scenery/signs/0/kind", "a sign is"},
        {R"([300, 0, -9])", R"([300, 0, -3])", "/scenery/signs/0/position", "the sign stands in the room of road 'main'"},
        {R"([400, 0, -9.5])", R"([50, 0, 9])", "/scenery/parkedCars/0/position", "the car stands in the room of a spawn point"},
        {R"([400, 0, -9.5])", R"([250, 0, 20])", "/scenery/parkedCars/0/position", "room of destination 'Depot'"},
        {R"("height": [10, 30]})", R"("height": [10, 30], "depth": 5})", "/scenery/hills/0/depth", "from 20 to 2000"},
        {R"("spacing": 12}])", R"("spacing": 12}, )" + Many(R"({"road": "main", "spacing": 3})", 70) + "]",
         "/scenery", "pieces; a map has at most 20000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Edits `sound` and not `kSmallMap`, since the fragments exist only in the scenery added
        // above.
        MapCheck check = CheckMap(Replace(sound, c.from, c.to));
        EXPECT_TRUE(HasProblem(check, c.pointer, c.message));
        for (const auto& p : check.problems) EXPECT_GT(p.line, 0) << p.message;
        if (!HasProblem(check, c.pointer, c.message))
            for (const auto& p : check.problems) ADD_FAILURE() << FormatProblem("mutant", p);
    }
}

}  // namespace
}  // namespace kv
