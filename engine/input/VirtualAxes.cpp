/*
 * Adds up what the on-screen sticks and the desktop devices give four named axes. Sticks write
 * through Set and Clear into one list that holds an entry per source and axis, while the devices
 * are asked afresh on each Read. A stick's value stays in the list between reads, so a stick that
 * is let go has to write 0 or call Clear, or it keeps steering.
 */
#include "engine/input/VirtualAxes.h"

#include "engine/input/Gamepads.h"
#include "engine/input/Keyboard.h"
#include "engine/input/TouchScreen.h"

#include <algorithm>

namespace kv {

namespace {

enum class Axis { Horizontal, Vertical, CameraX, CameraY };

std::optional<Axis> AxisOf(std::string_view name) {
    if (name == "HorizontalJoystick") return Axis::Horizontal;
    if (name == "VerticalJoystick") return Axis::Vertical;
    if (name == "Camera X") return Axis::CameraX;
    if (name == "Camera Y") return Axis::CameraY;
    return std::nullopt;
}

/// What the keyboard, the controllers and the mouse give an axis.
float Desktop(Axis axis) {
    Engine& e = Engine::Current();
    const Keyboard& keys = Keyboard::Of(e);
    const Gamepads& pads = Gamepads::Of(e);
    const TouchScreen& screen = TouchScreen::Of(e);
    // Without the button held, the pointer's movement gives the camera axes nothing and only the
    // controllers turn them.
    const bool mouseLook = screen.mouseHeld(1);
    switch (axis) {
        case Axis::Horizontal: return keys.axis(KeyCode::A, KeyCode::D) + pads.axisOnAll(GamepadAxis::LeftX);
        case Axis::Vertical: return keys.axis(KeyCode::S, KeyCode::W) + pads.axisOnAll(GamepadAxis::LeftY);
        case Axis::CameraX:
            return pads.axisOnAll(GamepadAxis::RightX) + (mouseLook ? screen.mouseDelta().x * TouchScreen::kMouseAxisScale : 0.0f);
        case Axis::CameraY:
            return pads.axisOnAll(GamepadAxis::RightY) + (mouseLook ? screen.mouseDelta().y * TouchScreen::kMouseAxisScale : 0.0f);
    }
    return 0.0f;
}

}  // namespace

void VirtualAxes::Set(const void* source, std::string_view axis, float value) {
    value = Mathf::Clamp(value, -1.0f, 1.0f);
    for (Entry& e : entries_)
        if (e.source == source && e.axis == axis) {
            e.value = value;
            return;
        }
    entries_.push_back({source, std::string(axis), value});
}

void VirtualAxes::Clear(const void* source) {
    std::erase_if(entries_, [source](const Entry& e) { return e.source == source; });
}

std::optional<float> VirtualAxes::Read(std::string_view axis) const {
    std::optional<Axis> known = AxisOf(axis);
    // A name outside the four gives nothing, even when a source has Set a value for it.
    if (!known) return std::nullopt;
    float sum = Desktop(*known);
    for (const Entry& e : entries_)
        if (e.axis == axis) sum += e.value;
    // Clamped again after adding: two sources at 0.8 sum to 1.6 and read as 1.
    return Mathf::Clamp(sum, -1.0f, 1.0f);
}

}  // namespace kv
