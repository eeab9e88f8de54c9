#include "tests/support/GameFixture.h"

#include "content/scenes/PlayJoysticks.h"
#include "platform/input.h"
#include "platform/joystick.h"

namespace kv {
namespace {

class ConsoleJoystick : public test::GameFixture {};

TEST_F(ConsoleJoystick, ConsoleTouchesDragThePlaySticksWhileTheirPanelShows) {
    OpenPlay("Offline");
    GameObject* panel = At("CanvasOffline/PanelJoystick");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());  // hidden while driving
    ASSERT_NE(At("CanvasOnline/PanelJoystick"), nullptr);
    panel->SetActive(true);  // on foot

    // The walk stick's ring: 320 across, centred at (300, 300) of the screen.
    EXPECT_TRUE(RunScript("touch 5 down 300 300\ntouch 5 move 300 460\ntouch 6 down 1620 300\ntouch 6 move 1540 300").empty());
    EXPECT_FLOAT_EQ(Input::GetAxis("VerticalJoystick"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("HorizontalJoystick"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Camera X"), -0.5f);
    auto out = RunScript("get CanvasOffline/PanelJoystick/JoystickWalk");
    ASSERT_EQ(out.size(), 1u);
    bool held = false;
    for (const auto& c : out[0]["components"])
        if (c["type"] == "OnScreenStick") held = c["fields"]["held"];
    EXPECT_TRUE(held);

    RunScript("touch 5 up 300 460\ntouch 6 up 1540 300");
    EXPECT_FLOAT_EQ(Input::GetAxis("VerticalJoystick"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Camera X"), 0.0f);
}

}  // namespace
}  // namespace kv
