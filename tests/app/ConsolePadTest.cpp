/*
 * Drives controllers with console script lines and checks both the JSON replies and what the game
 * then reads: the Input state in the first test, the event system's pointers in the second. The
 * first test needs only a booted game, while the second opens the play scene because it presses
 * the steering wheel there.
 */
#include "tests/support/GameFixture.h"

#include "platform/input.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace kv {
namespace {

using nlohmann::json;

class ConsolePad : public test::GameFixture {
};

TEST_F(ConsolePad, ControllersConnectPressAndTilt) {
    Boot();
    auto out = RunScript("pad 1 connect\npad 3 connect\npad 2 down A\npad 1 down Trigger\npad 1 down rightshoulder\n");
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], (json{{"pad", 1}}));
    EXPECT_EQ(out[1]["line"], 2);  // the next one would be number 2
    EXPECT_EQ(out[2]["line"], 3);  // not connected
    EXPECT_EQ(out[3]["line"], 4);  // no such button
    EXPECT_TRUE(Input::GetJoystickButtonDown(1, GamepadButton::RightShoulder));
    EXPECT_EQ(Input::joystickCount(), 1);

    RunScript("pad 1 axis LeftX -1\n");
    EXPECT_FLOAT_EQ(Input::acceleration().x, -1.0f);
    RunScript("pad 1 disconnect\n");
    EXPECT_EQ(Input::joystickCount(), 0);
    // No release was sent for the button held since the first script; disconnecting the pad lets
    // it go and reports the release.
    EXPECT_TRUE(Input::GetJoystickButtonUp(1, GamepadButton::RightShoulder));
}

TEST_F(ConsolePad, TheDpadTurnsTheSteeringWheel) {
    OpenPlay("Offline");
    engine->Tick();
    RunScript("pad 1 connect\npad 1 down DpadRight\nframes 5\n");
    Ref<EventSystem> events = EventSystem::current();
    bool pressed = false;
    // The D-pad acts through a pointer of its own, with an id somewhere in the 20 from
    // kPointerBase, so the loop looks for whichever is down.
    for (int id = ControlBindings::kPointerBase; id < ControlBindings::kPointerBase + 20; ++id)
        if (events->IsPointerDown(id))
            pressed = events->pointerData(id)->rawPointerPress == At("CanvasOffline/PanelKontrol/SteeringWheel");
    EXPECT_TRUE(pressed);
}

}  // namespace
}  // namespace kv
