#include "tests/support/GameFixture.h"

#include "content/scenes/PlayJoysticks.h"
#include "platform/input.h"
#include "platform/joystick.h"

namespace kv {
namespace {

class ConsoleJoystick : public test::GameFixture {};

TEST_F(ConsoleJoystick, ConsoleTouchesDragThePlaySticksWhileTheirPanelShows) {
    OpenPlay("Offline");
    // The sticks show with the rest of the walking controls.
    GameObject* walking = At("CanvasOffline/PanelWalk");
    ASSERT_NE(walking, nullptr);
    ASSERT_NE(At("CanvasOffline/PanelWalk/PanelJoystick"), nullptr);
    ASSERT_NE(At("CanvasOnline/PanelWalk/PanelJoystick"), nullptr);
    EXPECT_FALSE(Active("CanvasOffline/PanelWalk/PanelJoystick"));  // hidden while driving
    walking->SetActive(true);  // on foot

    // The walk stick's ring: 320 across, centred at (250, 220) of the screen; the camera stick's at (1670, 220).
    EXPECT_TRUE(RunScript("touch 5 down 250 220\ntouch 5 move 250 380\ntouch 6 down 1670 220\ntouch 6 move 1590 220").empty());
    EXPECT_FLOAT_EQ(Input::GetAxis("VerticalJoystick"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("HorizontalJoystick"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Camera X"), -0.5f);
    auto out = RunScript("get CanvasOffline/PanelWalk/PanelJoystick/JoystickWalk");
    ASSERT_EQ(out.size(), 1u);
    bool held = false;
    for (const auto& c : out[0]["components"])
        if (c["type"] == "OnScreenStick") held = c["fields"]["held"];
    EXPECT_TRUE(held);

    RunScript("touch 5 up 250 380\ntouch 6 up 1590 220");
    EXPECT_FLOAT_EQ(Input::GetAxis("VerticalJoystick"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Camera X"), 0.0f);
}

}  // namespace
}  // namespace kv
