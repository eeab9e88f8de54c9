/*
 * Checks that keys, controller sticks, a mouse drag and on-screen controls all feed the same named
 * axes read through Input::GetAxis. Device input is queued or set first and read after a Tick,
 * while values put into VirtualAxes are read back at once. The sources add up on an axis and the
 * sum is clamped to -1..1, so a test brings one source back to rest before it measures another.
 */
#include "engine/input/Gamepads.h"
#include "engine/input/Keyboard.h"
#include "engine/input/TouchScreen.h"
#include "engine/input/VirtualAxes.h"
#include "tests/support/SceneFixture.h"

namespace kv {
namespace {

class JoystickAxes : public test::SceneFixture {
protected:
    Keyboard& keys() { return Keyboard::Of(*engine); }
    Gamepads& pads() { return Gamepads::Of(*engine); }
    struct Axes {
        float h, v, cx, cy;
    };
    // Takes all four axes at one moment, so a test can also see that an input leaves the other
    // pair alone.
    static Axes Read() {
        return {Input::GetAxis("HorizontalJoystick"), Input::GetAxis("VerticalJoystick"), Input::GetAxis("Camera X"),
                Input::GetAxis("Camera Y")};
    }
};

TEST_F(JoystickAxes, KeysAndAControllerStickGiveTheSameAxes) {
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        float stickX, stickY;  ///< the controller's left stick
        float h, v;
    };
    // Each axis is limited by itself: forward right gives (1, 1), not a vector shortened to length
    // 1. A and D add -1 and 1 to 0.
    const std::vector<Case> cases = {
        {"forward", {KeyCode::W}, 0, 1, 0, 1},
        {"back", {KeyCode::S}, 0, -1, 0, -1},
        {"left", {KeyCode::A}, -1, 0, -1, 0},
        {"right", {KeyCode::D}, 1, 0, 1, 0},
        {"forward right", {KeyCode::W, KeyCode::D}, 1, 1, 1, 1},
        {"opposite keys cancel", {KeyCode::A, KeyCode::D}, 0, 0, 0, 0},
    };
    const int pad = pads().Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (KeyCode k : c.keys) keys().QueueDown(k);
        engine->Tick();
        Axes byKeys = Read();
        EXPECT_FLOAT_EQ(byKeys.h, c.h);
        EXPECT_FLOAT_EQ(byKeys.v, c.v);
        // The releases and the stick's new position take effect in the same Tick, so the next
        // reading holds the stick's share alone.
        for (KeyCode k : c.keys) keys().QueueUp(k);
        pads().SetAxis(pad, GamepadAxis::LeftX, c.stickX);
        pads().SetAxis(pad, GamepadAxis::LeftY, c.stickY);
        engine->Tick();
        Axes byStick = Read();
        EXPECT_FLOAT_EQ(byStick.h, c.h);
        EXPECT_FLOAT_EQ(byStick.v, c.v);
        EXPECT_FLOAT_EQ(byStick.cx, 0.0f);  // the left stick only walks
        // The controller stays connected for the whole table, so a stick left tilted would leak
        // into the next case's key reading.
        pads().SetAxis(pad, GamepadAxis::LeftX, 0);
        pads().SetAxis(pad, GamepadAxis::LeftY, 0);
        engine->Tick();
        EXPECT_FLOAT_EQ(Read().h, 0.0f);
        EXPECT_FLOAT_EQ(Read().v, 0.0f);
    }
    // Keys and stick together stay within -1..1.
    keys().QueueDown(KeyCode::D);
    // D and the stick each give 1; the sum of 2 is cut to 1.
    pads().SetAxis(pad, GamepadAxis::LeftX, 1.0f);
    engine->Tick();
    EXPECT_FLOAT_EQ(Read().h, 1.0f);
}

TEST_F(JoystickAxes, TheRightStickAndARightButtonMouseDragTurnTheCamera) {
    const int pad = pads().Connect();
    pads().SetAxis(pad, GamepadAxis::RightX, -1.0f);
    pads().SetAxis(pad, GamepadAxis::RightY, 1.0f);
    engine->Tick();
    EXPECT_FLOAT_EQ(Read().cx, -1.0f);
    EXPECT_FLOAT_EQ(Read().cy, 1.0f);
    EXPECT_FLOAT_EQ(Read().h, 0.0f);
    // Centred so that the camera readings below come from the mouse alone; the first Tick below
    // applies it.
    pads().SetAxis(pad, GamepadAxis::RightX, 0.0f);
    pads().SetAxis(pad, GamepadAxis::RightY, 0.0f);

    auto& screen = TouchScreen::Of(*engine);
    // Gives the mouse a known starting place, so the next move has a defined distance of (5, -20).
    screen.QueueMouseMove({500, 500});
    engine->Tick();
    screen.QueueMouseMove({505, 480});  // no button held: the camera stays
    engine->Tick();
    EXPECT_FLOAT_EQ(Read().cx, 0.0f);
    // Pressed where the pointer already is, so the press itself adds no movement to the drag.
    screen.QueueMouseButton(1, true, {505, 480});
    engine->Tick();
    screen.QueueMouseMove({510, 470});
    engine->Tick();
    // From (505, 480) to (510, 470) is 5 px right and 10 px down. At 0.1 per pixel that gives 0.5
    // and -1.
    EXPECT_NEAR(Read().cx, 0.5f, 1e-5f);
    EXPECT_NEAR(Read().cy, -1.0f, 1e-5f);  // 10 px down: clamped to -1
    engine->Tick();
    EXPECT_FLOAT_EQ(Read().cx, 0.0f);  // the mouse stopped
}

TEST_F(JoystickAxes, OnScreenValuesAddUpClampedAndClearWithTheirSource) {
    auto& axes = VirtualAxes::Of(*engine);
    // Only the addresses matter: they tell the two sources apart, and the numbers are never read.
    int stickA = 0, stickB = 0;
    axes.Set(&stickA, "HorizontalJoystick", 0.75f);
    axes.Set(&stickB, "HorizontalJoystick", 0.5f);
    axes.Set(&stickA, "Camera Y", -3.0f);
    // 0.75 + 0.5 = 1.25 is clamped on reading, not on storing, so clearing stickA below leaves
    // stickB's full 0.5.
    EXPECT_FLOAT_EQ(Input::GetAxis("HorizontalJoystick"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Camera Y"), -1.0f);
    axes.Clear(&stickA);
    EXPECT_FLOAT_EQ(Input::GetAxis("HorizontalJoystick"), 0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Camera Y"), 0.0f);
    // An axis that no source has set gives no value, which a caller can tell from a source resting
    // at 0.
    EXPECT_FALSE(axes.Read("Mouse X").has_value());
}

}  // namespace
}  // namespace kv
