/*
 * Runs console commands on a booted game and checks the JSON replies together with the state they
 * leave behind. Most tests use RunScript, which gives back one parsed reply per output line.
 * Commands that succeed silently, such as pref set, call or frames, have no entry, so an index
 * into the result counts replies and not script lines. The key test drives a Console directly to
 * step the engine between commands, and the tokenizer test needs no game at all.
 */
#include "tests/support/GameFixture.h"

#include "platform/input.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

namespace kv {
namespace {

using nlohmann::json;

class ConsoleCommands : public test::GameFixture {
protected:
    void SetUp() override { Boot(); }
};

TEST_F(ConsoleCommands, PrefsRoundTripWithTypes) {
    auto out = RunScript(R"(
        pref set Username string Budi Santoso   # a string keeps its spaces
        pref set farClip float 450.5
        pref set Vehicle4 int 3
        pref get Username
        pref get farClip
        pref get Vehicle4
        pref get Missing
        pref has Vehicle4
        pref delete Vehicle4
        pref has Vehicle4
        pref deleteall
        pref has Username
    )");
    // Twelve commands, of which the three sets, delete and deleteall print nothing, leave seven
    // replies. A missing key is still a reply, with type "none" and a null value, and not an
    // error.
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[0], (json{{"key", "Username"}, {"type", "string"}, {"value", "Budi Santoso"}}));
    EXPECT_EQ(out[1]["type"], "float");
    EXPECT_FLOAT_EQ(out[1]["value"].get<float>(), 450.5f);
    EXPECT_EQ(out[2], (json{{"key", "Vehicle4"}, {"type", "int"}, {"value", 3}}));
    EXPECT_EQ(out[3], (json{{"key", "Missing"}, {"type", "none"}, {"value", nullptr}}));
    EXPECT_EQ(out[4]["has"], true);
    EXPECT_EQ(out[5]["has"], false);
    EXPECT_EQ(out[6]["has"], false);
}

TEST_F(ConsoleCommands, BadCommandsReportTheirLineAndTheScriptGoesOn) {
    auto out = RunScript("fly away\n\npref set X int many\nclick Nowhere/Button\nkey NotAKey\npref has X\n");
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0]["line"], 1);
    EXPECT_EQ(out[1]["line"], 3);
    EXPECT_EQ(out[2]["line"], 4);
    EXPECT_EQ(out[3]["line"], 5);
    EXPECT_EQ(out[4]["has"], false);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(out[static_cast<std::size_t>(i)].contains("error"));
}

TEST_F(ConsoleCommands, GetShowsObjectsComponentsAndReferences) {
    // An object can be named by its path, by a component type with an optional path below it, or
    // by its tag. Here type:LoadingManager/GoogleAds means the child GoogleAds of the object that
    // has a LoadingManager.
    auto out = RunScript("get LoadingManager\nget type:LoadingManager/GoogleAds\nget tag:MainCamera\n");
    ASSERT_EQ(out.size(), 3u);
    const json& lm = out[0];
    EXPECT_EQ(lm["path"], "LoadingManager");
    EXPECT_EQ(lm["activeInHierarchy"], true);
    json fields;
    for (const auto& c : lm["components"])
        if (c["type"] == "LoadingManager") fields = c["fields"];
    // The fields stay null when the component is not in the list, so the test stops here before it
    // looks anything up in them. References to other objects read as the path of their target.
    ASSERT_FALSE(fields.is_null());
    EXPECT_EQ(fields["LoadingPanel"], "LoadingManager/LoadingCanvas/LoadingPanel");
    EXPECT_EQ(fields["circle"], "LoadingManager/LoadingCanvas/LoadingPanel/Circle");
    EXPECT_FLOAT_EQ(fields["ProgressLerpSpeed"].get<float>(), 0.3f);
    EXPECT_EQ(out[1]["name"], "GoogleAds");
    EXPECT_EQ(out[2]["tag"], "MainCamera");
}

TEST_F(ConsoleCommands, ClickGoesThroughTheEventSystem) {
    // The wait lets the start-up loading panel go, which would otherwise take the clicks. Wait and
    // frames print nothing, so eight commands give six replies. A click on an object that exists
    // but cannot be reached replies with hit false; one on an object that is gone is an error.
    auto out = RunScript(R"(
        wait 10.6
        click CanvasMenu/HomePanel/ControlPanel/ButtonTilt
        pref get Controller
        click LoadingManager/LoadingCanvas/LoadingPanel
        click CanvasMenu/HomePanel/ButtonPlay
        frames 3
        get LoadingManager/LoadingCanvas/LoadingPanel
        click CanvasMenu/HomePanel/ControlPanel/ButtonSteer
    )");
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0]["hit"], true);
    EXPECT_EQ(out[1]["value"], "Tilt");
    EXPECT_EQ(out[2]["hit"], false) << "an inactive panel is not hit";
    EXPECT_EQ(out[3]["hit"], true);
    EXPECT_EQ(out[4]["active"], true) << "the play load shows the panel";
    EXPECT_TRUE(out[5].contains("error")) << "the menu is gone once the play scene is active";
}

TEST_F(ConsoleCommands, CoveredButtonIsNotHit) {
    // Only one frame runs, so the loading panel is still up. Clicking Play would store GameType,
    // and its absence shows that the click did not get through to the button behind.
    auto out = RunScript("frames 1\nclick CanvasMenu/HomePanel/ButtonPlay\npref has GameType\n");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]["hit"], false) << "the loading panel covers the menu during start-up";
    EXPECT_EQ(out[1]["has"], false);
}

TEST_F(ConsoleCommands, TheCameraRigsModeIsSetByNumberAndReadByName) {
    auto out = RunScript(R"(
        pref set GameType string Offline
        scene Play
        call CameraController CameraController SetMode 0
        get CameraController
        call CameraController CameraController SetMode 6
        get CameraController
    )");
    ASSERT_EQ(out.size(), 2u);
    // Returns null when the object has no CameraController, so the comparison fails with a
    // readable value.
    auto mode = [](const json& object) {
        for (const auto& c : object["components"])
            if (c["type"] == "CameraController") return c["fields"]["mode"];
        return json();
    };
    EXPECT_EQ(mode(out[0]), "Driver");
    EXPECT_EQ(mode(out[1]), "Driver") << "an unknown mode changes nothing";
}

TEST_F(ConsoleCommands, CallFindSceneAndLog) {
    auto out = RunScript(R"(
        pref set GameType string Offline
        scene Play
        find tag Player
        find type GameManager
        find name Online all
        call Offline/GameManager GameManager ButtonHideControl
        get CanvasOffline/PanelKontrol
        call Offline/GameManager GameManager Teleport
        call Offline/GameManager GameManager ButtonHideControl extra
        log
        log
        scene Garage
    )");
    // Of twelve commands, pref set, scene Play and the first ButtonHideControl call succeed
    // silently, which leaves nine replies. The unknown method, the surplus argument and the
    // unknown scene each take a place as an error.
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out[0]["paths"], json::array({"Truck_0"}));
    EXPECT_EQ(out[1]["paths"], json::array({"Offline/GameManager"}));
    // With "all" the reply holds both objects of that name, the root one and the one below the
    // truck.
    EXPECT_EQ(out[2]["paths"], json::array({"Online", "Truck_0/Online"}));
    json group;
    for (const auto& c : out[3]["components"])
        if (c["type"] == "CanvasGroup") group = c["fields"];
    // The call made just before this get faded the whole group out; the later call with "extra" is
    // refused and comes after the reading.
    EXPECT_FLOAT_EQ(group["alpha"].get<float>(), 0.0f);
    EXPECT_TRUE(out[4].contains("error"));
    EXPECT_TRUE(out[5].contains("error"));
    bool sawActive = false;
    for (const auto& l : out[6]["lines"]) sawActive |= l["text"] == "[SceneManager] Scene 'Play' is active";
    EXPECT_TRUE(sawActive);
    EXPECT_TRUE(out[7]["lines"].empty()) << "log gives the lines since the last log";
    EXPECT_TRUE(out[8].contains("error"));
}

TEST_F(ConsoleCommands, KeysLastOneFrame) {
    // RunScript would not let the test look between a command and the next frame. The down edge
    // holds until the following Tick, while the held state lasts until keyup. Key names ignore
    // case, as "H" is pressed and "h" releases it.
    std::ostringstream out;
    Console console(*engine, out);
    console.Execute("keydown H", 1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::H));
    EXPECT_TRUE(Input::GetKey(KeyCode::H));
    engine->Tick();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::H));
    EXPECT_TRUE(Input::GetKey(KeyCode::H));
    console.Execute("keyup h", 2);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::H));
    EXPECT_FALSE(Input::GetKey(KeyCode::H));
    EXPECT_EQ(out.str(), "");
}

// A # outside quotes starts a comment that runs to the end of the line, but inside quotes it is
// plain text, so "a # b" stays one token. The quotes themselves are dropped.
TEST(ConsoleTokens, QuotesAndComments) {
    EXPECT_EQ(Console::Tokenize(R"(click "Canvas Menu/Play Button"  # tap it)"),
              (std::vector<std::string>{"click", "Canvas Menu/Play Button"}));
    EXPECT_EQ(Console::Tokenize("pref set Name string \"a # b\""),
              (std::vector<std::string>{"pref", "set", "Name", "string", "a # b"}));
    EXPECT_TRUE(Console::Tokenize("   # only a comment").empty());
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST_F(ConsoleCommands, HeadlessScreenshotIsAClearErrorAndResizeSetsTheScreen) {
    auto out = RunScript("screenshot /tmp/never.png\nresize 800 600\nresize 0 600\nresize 800\n");
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NE(out[0]["error"].get<std::string>().find("headless"), std::string::npos) << out[0];
    EXPECT_EQ(out[0]["line"], 1);
    EXPECT_EQ(out[1], (json{{"width", 800}, {"height", 600}}));
    // This is read after the whole script, so it also shows that the refused resize to 0 by 600
    // left the width at 800.
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_TRUE(out[2].contains("error"));
    EXPECT_TRUE(out[3].contains("error"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/never.png"));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST_F(ConsoleCommands, PlaceSetsAWorldPose) {
    // The numbers are a position and then angles in degrees, so 90 is the second angle and is read
    // back at index 1. A successful place is silent, which leaves one reply for get and one error
    // each for the unknown object and for "two".
    auto out = RunScript("place MenuManager/SpawnPoint 1 2 3 0 90 0\nget MenuManager/SpawnPoint\nplace Nowhere 1 2 3\n"
                         "place MenuManager 1 two 3\n");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0]["position"], json::array({1.0, 2.0, 3.0}));
    EXPECT_NEAR(out[0]["eulerAngles"][1].get<double>(), 90.0, 1e-3);
    EXPECT_TRUE(out[1].contains("error"));
    EXPECT_TRUE(out[2].contains("error"));
}

}  // namespace
}  // namespace kv
