#pragma once
// Input as the game reads it: keys, touches (the mouse is touch 0 while its left button is held),
// the mouse pointer and its axes, game controllers, and the device's motion (on the desktop the
// tilt comes from the left stick of the first controller or from two keys).
//
// Everything here is the state of the current frame: changes land at the start of a frame, so
// "went down this frame" and a touch's Began or Ended phase hold for exactly one frame.
// Screen positions are pixels from the bottom-left corner, y up, as the interface uses them.
// Keys are named as SDL names them ("H", "1", "Return", "Left Shift").
#include "platform/engine.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class RectTransform;

enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Return, Escape, Backspace, Tab, Space, Delete,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

/// The key for an SDL key name, matched ignoring case; nothing for an unknown name.
std::optional<KeyCode> KeyFromName(std::string_view name);
std::string_view KeyName(KeyCode key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
std::string_view TouchPhaseName(TouchPhase phase);

/// One finger on the screen in this frame.
struct Touch {
    int fingerId = 0;        ///< stable while the finger is down; the smallest free number when it lands
    Vector2 position;        ///< screen pixels, now
    Vector2 deltaPosition;   ///< pixels moved since the previous frame (zero in the Began frame)
    float deltaTime = 0.0f;  ///< seconds since this touch last changed (zero in the Began frame)
    TouchPhase phase = TouchPhase::Began;
};

/// Game-controller buttons, numbered as SDL's game controller API numbers them: "joystick 1
/// button 10" is the right shoulder of the first controller.
enum class GamepadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, Misc1, Paddle1, Paddle2, Paddle3, Paddle4, Touchpad,
    Count
};
/// Sticks in -1..1 (x right, y up), triggers in 0..1.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

/// By the enumerator's name ("RightShoulder", "LeftX"), ignoring case; nothing for an unknown one.
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name);
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name);

/// The rotation sensor; on the desktop a controller's gyro when it has one.
struct Gyroscope {
    bool enabled = false;
    Vector3 rotationRate;  ///< radians per second about x, y, z
};

class Input {
public:
    static bool GetKey(KeyCode key);      ///< held now
    static bool GetKeyDown(KeyCode key);  ///< went down in this frame
    static bool GetKeyUp(KeyCode key);    ///< went up in this frame
    static bool anyKeyDown();

    /// The text typed since the previous frame (UTF-8, as the keyboard's layout made it).
    static std::string inputString();
    /// A focused text field calls this every frame it wants text: the desktop then turns key
    /// presses into text (and the letter, digit and space keys stop going down as keys), a phone
    /// shows its keyboard. The frame after nobody asks, text input stops.
    static void RequestTextInput();

    static int touchCount();
    /// Touch i of this frame, in the order the fingers landed. Asserts on a bad index.
    static Touch GetTouch(int index);
    static std::vector<Touch> touches();

    /// The mouse pointer in screen pixels (z is 0).
    static Vector3 mousePosition();
    /// 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    /// "Mouse X" and "Mouse Y": the mouse movement in this frame, pixels x 0.1; "Mouse ScrollWheel":
    /// wheel steps in this frame. "HorizontalJoystick", "VerticalJoystick" (walking) and "Camera X",
    /// "Camera Y" (turning the on-foot camera): -1..1, x right and y up, the sum of the on-screen
    /// sticks, W/A/S/D (walking), the controllers' left (walking) and right sticks (camera) and the
    /// mouse moved with its right button held (camera, pixels x 0.1). An unknown axis reads 0 and
    /// logs a warning once.
    static float GetAxis(std::string_view axisName);

    /// Controllers are numbered from 1 in the order they were connected.
    static int joystickCount();
    static bool GetJoystickButton(int joystick, GamepadButton button);
    static bool GetJoystickButtonDown(int joystick, GamepadButton button);
    static bool GetJoystickButtonUp(int joystick, GamepadButton button);
    /// With a small dead zone on the sticks; 0 for a controller that is not there.
    static float GetJoystickAxis(int joystick, GamepadAxis axis);

    /// The device's acceleration in units of gravity. On the desktop: x from the first
    /// controller's left stick or the tilt keys (see SetTiltKeys), y from the stick, z so that the
    /// length is 1.
    static Vector3 acceleration();
    static Gyroscope gyro();
    /// The two keys that tilt the device left and right (default Left and Right arrow).
    static void SetTiltKeys(KeyCode left, KeyCode right);
};

/// One keyboard key and/or controller button that presses an on-screen control.
struct ControlBinding {
    KeyCode key = KeyCode::None;
    std::optional<GamepadButton> button;  ///< on any connected controller
    std::string path;                     ///< the control, a '/'-path below the bindings' object
    /// 0 taps the control's centre. Otherwise the finger lands at the top of the control and,
    /// while held, circles its centre at this rate (degrees per second, positive clockwise): a
    /// steering wheel turned from the keyboard.
    float turn = 0.0f;
};

/// Presses on-screen controls from the keyboard and controllers, through the event system at the
/// control, the way a finger would: while its key or button is held, a binding holds its own
/// pointer down on the control (a hidden or covered control does not react), and lets go when
/// both are released. The game thus sees one input path. Binding i uses pointer kPointerBase + i.
class ControlBindings final : public Component {
public:
    static constexpr int kPointerBase = 100;

    std::vector<ControlBinding> bindings;

    void Update() override;
    void OnDisable() override;
    void Inspect(Inspector& inspector) override;

    /// Where a turning binding's finger is on a control, `degrees` clockwise from its top.
    static Vector2 TurnPoint(const RectTransform& control, float degrees);

private:
    struct Held {
        bool held = false;
        bool turning = false;  // pressed as a turn, now circling
        float degrees = 0.0f;
        Ref<RectTransform> control;
    };
    void Press(std::size_t index);
    void Release(std::size_t index);
    std::vector<Held> state_;
};

}  // namespace kv
