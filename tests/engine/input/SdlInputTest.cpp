/*
 * Feeds hand-made SDL events to FeedSdlEvent and checks what the game then reads through Input.
 * The helpers fill in just the fields their kind of event uses. Keys, buttons, touches and text
 * are read after a Tick, which turns the queued events into one frame's state; stick axes and the
 * gyro are also read straight after feeding. SDL's own finger and controller ids are mapped to
 * small numbers that are given out again once free, and several tests depend on which numbers are
 * taken.
 */
#include "engine/input/sdl/SdlInput.h"

#include "engine/input/Gamepads.h"
#include "tests/engine/ui/UiFixture.h"

#include <SDL.h>

namespace kv {
namespace {

// SDL events as the window loop polls them, made by hand: no window, no SDL running.
SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    // Zeroed first, so fields a helper does not set have a known value.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
// SDL_Event is a union, so the position goes into the motion or the button member according to the
// type. The which argument names the source; SDL_TOUCH_MOUSEID there marks a mouse event SDL made
// from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
    }
    return e;
}
// x and y are fractions of the window from its top left corner, not pixels. The default touch
// device is an ordinary one; SDL_MOUSE_TOUCHID marks a touch made from the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
// The type selects the union member to fill. The what argument is an axis or a button accordingly,
// and is ignored when a controller is added or removed.
SDL_Event Pad(Uint32 type, SDL_JoystickID which, Uint8 what, Sint16 value = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_CONTROLLERAXISMOTION) {
        e.caxis.which = which;
        e.caxis.axis = what;
        e.caxis.value = value;
    } else if (type == SDL_CONTROLLERDEVICEADDED || type == SDL_CONTROLLERDEVICEREMOVED) {
        e.cdevice.which = which;
    } else {
        e.cbutton.which = which;
        e.cbutton.button = what;
    }
    return e;
}

using SdlInput = test::UiFixture;

TEST_F(SdlInput, KeysByNameWithRepeatsIgnoredAndEverythingLetGoWhenFocusIsLost) {
    FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_c));
    FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_LSHIFT));
    FeedSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    FeedSdlEvent(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    engine.Tick();
    // The mouse press counts as a touch of its own beside the finger.
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::C));
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    // The system's key repeat must not look like a new press: GetKeyDown stays false while GetKey
    // stays true.
    FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_c, true));
    engine.Tick();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::C));
    EXPECT_TRUE(Input::GetKey(KeyCode::C));

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    FeedSdlEvent(focus);
    engine.Tick();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::C));
    EXPECT_FALSE(Input::GetKey(KeyCode::LeftShift));
    // A drag on the wheel or a held pedal must not stay held while the player is elsewhere.
    ASSERT_EQ(Input::touchCount(), 2);
    // Cancelled touches stay listed for one frame so that whoever holds them can let go; the next
    // Tick drops them.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    engine.Tick();
    EXPECT_EQ(Input::touchCount(), 0);
    FeedSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));  // back: the mouse presses as touch 0 again
    engine.Tick();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
}

TEST_F(SdlInput, WindowCoordinatesAreFlippedToScreenPixels) {
    Screen::SetResolution(800, 600);
    FeedSdlEvent(Mouse(SDL_MOUSEMOTION, 100, 50));
    engine.Tick();
    // SDL counts y from the top and the screen from the bottom: 600 - 50 = 550.
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 550, 0));
    FeedSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
    engine.Tick();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 550));

    FeedSdlEvent(Finger(SDL_FINGERDOWN, 42, 0.25f, 0.75f));
    engine.Tick();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);  // 0 is the mouse's
    // 0.25 * 800 = 200 across, and (1 - 0.75) * 600 = 150 up from the bottom.
    EXPECT_EQ(Input::GetTouch(1).position, Vector2(200, 150));
}

TEST_F(SdlInput, FingersTakeTheSmallestFreeIdAndSynthesisedEventsAreSkipped) {
    // SDL's ids can be any number; with no mouse press open, these two become fingers 0 and 1.
    FeedSdlEvent(Finger(SDL_FINGERDOWN, 1000, 0.5f, 0.5f));
    FeedSdlEvent(Finger(SDL_FINGERDOWN, 2000, 0.1f, 0.1f));
    // What SDL makes of the first finger for programs that only read the mouse, and a touch it
    // makes of a mouse press: neither is a second press.
    FeedSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 960, 540, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    FeedSdlEvent(Finger(SDL_FINGERDOWN, 0, 0.9f, 0.9f, SDL_MOUSE_TOUCHID));
    engine.Tick();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    // The press made from the finger is dropped altogether, so it does not show as a mouse button
    // either.
    EXPECT_FALSE(Input::GetMouseButton(0));

    FeedSdlEvent(Finger(SDL_FINGERUP, 1000, 0.5f, 0.5f));
    // Two frames, so the lifted finger has been reported and has left the list before the next one
    // lands.
    engine.TickFrames(2);
    FeedSdlEvent(Finger(SDL_FINGERDOWN, 3000, 0.3f, 0.3f));
    FeedSdlEvent(Finger(SDL_FINGERMOTION, 2000, 0.2f, 0.1f));
    engine.Tick();
    ASSERT_EQ(Input::touchCount(), 2);
    // The finger that stayed moves up to index 0 but keeps its fingerId 1. The index is only a
    // place in the list, so a touch has to be followed by its id.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // It moved by 0.1 of the default width of 1920, which is 192 px.
    EXPECT_NEAR(Input::GetTouch(0).deltaPosition.x, 0.1f * 1920, 1e-3);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);  // the freed number is used again
}

TEST_F(SdlInput, ControllersButtonsAxesAndTiltFromTheLeftStick) {
    // The ids 5 and 9 become joysticks 1 and 2, in the order they are added.
    FeedSdlEvent(Pad(SDL_CONTROLLERDEVICEADDED, 5, 0));
    FeedSdlEvent(Pad(SDL_CONTROLLERDEVICEADDED, 9, 0));
    FeedSdlEvent(Pad(SDL_CONTROLLERBUTTONDOWN, 5, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
    FeedSdlEvent(Pad(SDL_CONTROLLERBUTTONDOWN, 9, SDL_CONTROLLER_BUTTON_LEFTSTICK));
    FeedSdlEvent(Pad(SDL_CONTROLLERAXISMOTION, 5, SDL_CONTROLLER_AXIS_LEFTX, 32767));
    // SDL's stick y grows downwards, so the sign is turned: -32768 reads as 1. The two ends of the
    // range differ by one, yet both 32767 and -32768 must come out as a full 1.
    FeedSdlEvent(Pad(SDL_CONTROLLERAXISMOTION, 5, SDL_CONTROLLER_AXIS_LEFTY, -32768));  // pushed up
    FeedSdlEvent(Pad(SDL_CONTROLLERAXISMOTION, 5, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384));
    engine.Tick();
    EXPECT_EQ(Input::joystickCount(), 2);
    EXPECT_TRUE(Input::GetJoystickButtonDown(1, GamepadButton::RightShoulder));  // "joystick 1 button 10"
    EXPECT_TRUE(Input::GetJoystickButtonDown(2, GamepadButton::LeftStick));      // "joystick 2 button 7"
    EXPECT_EQ(static_cast<int>(GamepadButton::RightShoulder), 10);
    EXPECT_EQ(static_cast<int>(GamepadButton::LeftStick), 7);
    EXPECT_FLOAT_EQ(Input::GetJoystickAxis(1, GamepadAxis::LeftX), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetJoystickAxis(1, GamepadAxis::LeftY), 1.0f);
    EXPECT_NEAR(Input::GetJoystickAxis(1, GamepadAxis::TriggerRight), 0.5f, 1e-3);
    Vector3 a = Input::acceleration();
    // With both stick axes at full the tilt still has length 1, as gravity on a resting device
    // would.
    EXPECT_NEAR(a.magnitude(), 1.0f, 1e-5);
    EXPECT_GT(a.x, 0.7f);

    // A resting stick inside the dead zone reads 0; the device then lies flat.
    FeedSdlEvent(Pad(SDL_CONTROLLERAXISMOTION, 5, SDL_CONTROLLER_AXIS_LEFTX, 3000));
    FeedSdlEvent(Pad(SDL_CONTROLLERAXISMOTION, 5, SDL_CONTROLLER_AXIS_LEFTY, 0));
    // 3000 of 32767 is about 0.09. No Tick comes in between: axes and tilt follow the event
    // directly, unlike button edges, which belong to a frame.
    EXPECT_FLOAT_EQ(Input::GetJoystickAxis(1, GamepadAxis::LeftX), 0.0f);
    EXPECT_EQ(Input::acceleration(), Vector3(0, 0, -1));

    // The gyro counts as enabled only once a controller has sent a reading. Just data[1] is set,
    // so the rate is around y alone.
    EXPECT_FALSE(Input::gyro().enabled);
    SDL_Event gyro{};
    gyro.type = SDL_CONTROLLERSENSORUPDATE;
    gyro.csensor.which = 9;
    gyro.csensor.sensor = SDL_SENSOR_GYRO;
    gyro.csensor.data[1] = 1.5f;
    FeedSdlEvent(gyro);
    EXPECT_TRUE(Input::gyro().enabled);
    EXPECT_EQ(Input::gyro().rotationRate, Vector3(0, 1.5f, 0));

    // Pulled out while its button is held: the button is released, the number is free again.
    FeedSdlEvent(Pad(SDL_CONTROLLERDEVICEREMOVED, 5, 0));
    engine.Tick();
    EXPECT_EQ(Input::joystickCount(), 1);
    EXPECT_TRUE(Input::GetJoystickButtonUp(1, GamepadButton::RightShoulder));
    EXPECT_FALSE(Input::GetJoystickButton(1, GamepadButton::RightShoulder));
    // Joystick 2 keeps its number and its held button when joystick 1 leaves; the numbers do not
    // close up.
    EXPECT_TRUE(Input::GetJoystickButton(2, GamepadButton::LeftStick));
}

TEST_F(SdlInput, TiltKeysTiltTheDeviceFully) {
    Input::SetTiltKeys(KeyCode::Q, KeyCode::E);
    FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_q));
    engine.Tick();
    // Fully tilted, all of gravity lies along x and nothing is left on z, where a flat device has
    // -1.
    EXPECT_EQ(Input::acceleration(), Vector3(-1, 0, 0));
    // One key cannot tilt both ways, so the pair is refused with a log message.
    Input::SetTiltKeys(KeyCode::Q, KeyCode::Q);
    EXPECT_TRUE(Logged("tilt keys 'Q' and 'Q' refused"));
}

TEST_F(SdlInput, TypedTextArrivesAsTheFrameText) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The text is UTF-8 and its second character takes two bytes, which must arrive unsplit.
    // SDL_strlcpy keeps within the event's fixed buffer and ends the string.
    SDL_strlcpy(e.text.text, "h\xC3\xA9", sizeof(e.text.text));
    FeedSdlEvent(e);
    engine.Tick();
    EXPECT_EQ(Input::inputString(), "h\xC3\xA9");
    engine.Tick();
    EXPECT_EQ(Input::inputString(), "") << "for one frame";
}

}  // namespace
}  // namespace kv
