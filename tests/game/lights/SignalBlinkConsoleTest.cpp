// The left signal as the automation console sees it: pressed on screen, the lamp's material
// sampled every 0.1 s for 3 s, and the ticks the truck played.
#include "tests/support/GameFixture.h"

namespace kv {
namespace {

using nlohmann::json;

class SignalBlinkConsole : public test::GameFixture {};

bool LitIn(const json& object) {
    for (const auto& c : object["components"])
        if (c["type"] == "MeshRenderer")
            for (const auto& k : c["fields"]["materials"][0]["keywords"])
                if (k == "_EMISSION") return true;
    return false;
}

TEST_F(SignalBlinkConsole, TheLeftSignalAlternatesEveryThreeTenthsWithOneTickPerFlash) {
    BootAndWait();  // the start-up screen covers the screen until it is done
    std::string script = R"(
        pref set GameType string Offline
        scene play
        frames 3
        sounds
        click CanvasOffline/PanelKontrol/ButtonSignalLeft
    )";
    for (int i = 0; i < 30; ++i) script += std::string(i ? "wait 0.1\n" : "") + "get tag:Player/Model/LampFront/TurnSignalLeft\n";
    script += "sounds\n";
    auto out = RunScript(script);
    ASSERT_EQ(out.size(), 1u + 1u + 30u + 1u);  // sounds, click, 30 samples, sounds
    EXPECT_EQ(out[1]["hit"], true);

    std::string pattern;
    for (int i = 0; i < 30; ++i) pattern += LitIn(out[static_cast<std::size_t>(2 + i)]) ? '#' : '.';
    // Lit for three samples, dark for three: a 0.6 s period from the press.
    EXPECT_EQ(pattern, "###...###...###...###...###...") << pattern;

    int ticks = 0, clicks = 0;
    for (const auto& s : out.back()["sounds"]) {
        if (s["clip"] == "TurnSignal" && s["kind"] == "PlayOneShot") {
            ++ticks;
            EXPECT_NEAR(s["volume"].get<double>(), 0.3, 1e-3);
            EXPECT_EQ(s["source"], "Truck_0");
        }
        if (s["clip"] == "Click") ++clicks;
    }
    EXPECT_EQ(ticks, 5) << "one tick per flash in the 2.9 s sampled";
    EXPECT_EQ(clicks, 1) << "the button's click";
}

TEST_F(SignalBlinkConsole, TheLKeyAndTheControllersYSwitchTheHeadLamps) {
    BootAndWait();
    auto out = RunScript(R"(
        pref set GameType string Offline
        scene play
        frames 3
        key L
        frames 2
        get tag:Player
        pad 1 connect
        pad 1 down Y
        frames 2
        pad 1 up Y
        frames 2
        get tag:Player
    )");
    ASSERT_EQ(out.size(), 3u);
    auto headLamps = [](const json& truck) {
        for (const auto& c : truck["components"])
            if (c["type"] == "VehicleLamp") return c["fields"]["isShowing"].get<bool>() && c["fields"]["lit"]["HeadLamps"].get<bool>();
        ADD_FAILURE() << "no lamp set on the truck";
        return false;
    };
    EXPECT_TRUE(headLamps(out[0])) << "L: on";
    EXPECT_FALSE(headLamps(out[2])) << "Y: off again";
}

}  // namespace
}  // namespace kv
