// Input's touches, mouse, controllers and motion (the keys are in Keyboard.cpp).
#include "engine/input/DeviceMotion.h"
#include "engine/input/Gamepads.h"
#include "engine/input/TouchScreen.h"
#include "engine/input/VirtualAxes.h"

#include <cassert>

namespace kv {

namespace {
// The service is looked up on every call instead of being kept in a static, so the answer belongs
// to whichever engine is current.
TouchScreen& ScreenInput() { return TouchScreen::Of(Engine::Current()); }
Gamepads& Pads() { return Gamepads::Of(Engine::Current()); }
}  // namespace

int Input::touchCount() { return static_cast<int>(ScreenInput().touches().size()); }

// A bad index stops at the assert where asserts are enabled. Elsewhere it is logged and a default
// Touch comes back, so the vector is never read out of range.
Touch Input::GetTouch(int index) {
    const auto& all = ScreenInput().touches();
    assert(index >= 0 && index < static_cast<int>(all.size()) && "GetTouch: index out of range; check touchCount()");
    if (index < 0 || index >= static_cast<int>(all.size())) {
        Log::Error("[Input] GetTouch({}) with {} touches", index, all.size());
        return {};
    }
    return all[static_cast<std::size_t>(index)];
}

// Returns a copy, so a caller may keep or walk it after the next frame has changed the real list.
std::vector<Touch> Input::touches() { return ScreenInput().touches(); }

Vector3 Input::mousePosition() {
    Vector2 p = ScreenInput().mousePosition();
    return {p.x, p.y, 0.0f};
}
bool Input::GetMouseButton(int button) { return ScreenInput().mouseHeld(button); }
bool Input::GetMouseButtonDown(int button) { return ScreenInput().mouseDown(button); }
bool Input::GetMouseButtonUp(int button) { return ScreenInput().mouseUp(button); }

// Names are matched exactly, case included. The three mouse names are tried first, so a virtual
// axis with one of those names is never reached.
float Input::GetAxis(std::string_view axisName) {
    if (axisName == "Mouse X") return ScreenInput().mouseDelta().x * TouchScreen::kMouseAxisScale;
    if (axisName == "Mouse Y") return ScreenInput().mouseDelta().y * TouchScreen::kMouseAxisScale;
    if (axisName == "Mouse ScrollWheel") return ScreenInput().wheel();
    // Tests whether the axis is known, not its value: a centred stick returns its 0 here and does
    // not fall through to the warning.
    if (auto joystick = VirtualAxes::Of(Engine::Current()).Read(axisName)) return *joystick;
    // One line per unknown name, not one per frame.
    if (ScreenInput().FirstAskForUnknownAxis(axisName)) Log::Warning("[Input] unknown axis '{}' reads 0", axisName);
    return 0.0f;
}

// A count, not the highest number. After joystick 1 of two is unplugged this is 1, yet the
// remaining controller is still number 2.
int Input::joystickCount() { return Pads().count(); }
bool Input::GetJoystickButton(int joystick, GamepadButton button) { return Pads().held(joystick, button); }
bool Input::GetJoystickButtonDown(int joystick, GamepadButton button) { return Pads().down(joystick, button); }
bool Input::GetJoystickButtonUp(int joystick, GamepadButton button) { return Pads().up(joystick, button); }
float Input::GetJoystickAxis(int joystick, GamepadAxis axis) { return Pads().axis(joystick, axis); }

Vector3 Input::acceleration() { return DeviceMotion::Of(Engine::Current()).acceleration(); }
Gyroscope Input::gyro() { return DeviceMotion::Of(Engine::Current()).gyro(); }
void Input::SetTiltKeys(KeyCode left, KeyCode right) { DeviceMotion::Of(Engine::Current()).SetTiltKeys(left, right); }

}  // namespace kv
