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
    for (const auto& p : check.problems) ADD_FAILURE() << FormatProblem("small", p);
    ASSERT_TRUE(check.ok());
    EXPECT_EQ(check.map->roads.size(), 2u);
    EXPECT_NEAR(check.map->RoadLength(), 800.0f, 0.5f);
    EXPECT_EQ(check.map->lanes[0].next, std::vector<std::string>{"side+"});
}

TEST(MapCheck, ThreePlantedFaultsAreAllReportedInPlace) {
    std::string text = Replace(kSmallMap, R"("next": ["side+"])", R"("next": ["side+", "ghost"])");
    text = Replace(text, R"("position": [250, 0, 12])", R"("position": [250, 0, 400])");
    text = Replace(text, R"("yaw": 90})", R"("yaw": "ninety"})");
    MapCheck check = CheckMap(text);
    ASSERT_EQ(check.problems.size(), 3u);
    std::map<std::string, MapProblem> byPointer;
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
    EXPECT_EQ(FormatProblem("m.json", byPointer["/lanes/0/next/1"]).rfind("m.json:", 0), 0u);
}

TEST(MapCheck, EachKindOfFaultIsNamed) {
    struct Case {
        const char* from;
        const char* to;
        const char* pointer;
        const char* message;
    };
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
    std::string text = Replace(kSmallMap, R"("lanes": [)",
                               R"("areas": [{"id": "yard", "outline": [[0, 10], [20, 10], [20, 30], [0, 30]],
                                             "gates": [[3, 0], [0, 2]]}],
                                  "terrain": [{"id": "t", "points": [[0, 0, 0], [100, 0, 0]], "wallLeft": [true, false]}],
                                  "lanes": [)");
    MapCheck check = CheckMap(text);
    ASSERT_EQ(check.problems.size(), 2u);
    EXPECT_EQ(check.problems[0].pointer, "/areas/0/gates/1");
    EXPECT_EQ(check.problems[1].pointer, "/terrain/0/wallLeft");
    EXPECT_EQ(check.map->areas[0].gates.size(), 1u) << "the closing edge (3, 0) is a gate";
}

TEST(MapCheck, HugeNumberIsMalformedWithItsPlace) {
    std::string text = Replace(kSmallMap, R"("yaw": 0})", R"("yaw": 1e999})");
    MapCheck check = CheckMap(text);
    ASSERT_EQ(check.problems.size(), 1u);
    EXPECT_NE(check.problems[0].message.find("malformed number"), std::string::npos);
    EXPECT_EQ(check.problems[0].line, LineOf(text, "1e999"));
}

TEST(MapCheck, SyntaxErrorsGiveTheirLineAndColumn) {
    std::string text = "{\n  \"format\": 1,\n  \"name\": \"x\" \"roads\": []\n}";
    MapCheck check = CheckMap(text);
    ASSERT_EQ(check.problems.size(), 1u);
    EXPECT_FALSE(check.map.has_value());
    EXPECT_EQ(check.problems[0].line, 3);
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
        limited |= s.back().y + 1.0f < r.points.back().y;
    }
    EXPECT_TRUE(limited);
    // Every lane of a two-way road has a partner running the other way.
    std::set<std::string> ids;
    for (const auto& l : map.lanes) ids.insert(l.id);
    for (const auto& r : map.roads) EXPECT_TRUE(ids.count(r.id + "+") && ids.count(r.id + "-")) << r.id;
}

TEST(MapCheck, CommandExitsByWhatItFound) {
    namespace fs = std::filesystem;
    // Its own folder: other checkouts may run the same suite at the same time.
    auto dir = fs::temp_directory_path() / ("kestrovan-map-check-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "good.json") << kSmallMap;
    std::ofstream(dir / "bad.json") << Replace(kSmallMap, R"("next": ["side+"])", R"("next": ["nowhere"])");
    auto run = [&](const std::string& args) {
        std::string cmd = std::string(KESTROVAN_BIN_DIR) + "/kestrovan-map " + args + " > /dev/null 2>&1";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("check " + (dir / "good.json").string()), 0);
    EXPECT_EQ(run("check " + (dir / "bad.json").string()), 1);
    EXPECT_EQ(run("check " + (dir / "missing.json").string()), 2);
    EXPECT_EQ(run("verify"), 2);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kv
