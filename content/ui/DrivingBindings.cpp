#include "content/ui/DrivingBindings.h"

namespace kv::ui {

std::vector<ControlBinding> DrivingBindings() {
    // The camera needs no binding: the camera rig reads C and its two controller buttons itself.
    // Steering keys turn the wheel of the "Steer" scheme and press the arrows of the "Arrow"
    // scheme (only the one on screen reacts); in the "Tilt" scheme the arrow keys tilt the device
    // (Input::SetTiltKeys).
    using B = GamepadButton;
    constexpr float kWheelTurn = 720.0f;  // degrees per second: the 540 degree lock in 0.75 s
    return {
        {KeyCode::A, B::DpadLeft, "PanelKontrol/SteeringWheel", -kWheelTurn},
        {KeyCode::LeftArrow, std::nullopt, "PanelKontrol/SteeringWheel", -kWheelTurn},
        {KeyCode::D, B::DpadRight, "PanelKontrol/SteeringWheel", kWheelTurn},
        {KeyCode::RightArrow, std::nullopt, "PanelKontrol/SteeringWheel", kWheelTurn},
        // The throttle pedal turns into the reverse pedal while reversing; only the shown one reacts.
        {KeyCode::W, B::A, "PanelKontrol/Accelerator"},
        {KeyCode::UpArrow, std::nullopt, "PanelKontrol/Accelerator"},
        {KeyCode::W, B::A, "PanelKontrol/Reverse"},
        {KeyCode::UpArrow, std::nullopt, "PanelKontrol/Reverse"},
        {KeyCode::S, B::B, "PanelKontrol/Brake"},
        {KeyCode::DownArrow, std::nullopt, "PanelKontrol/Brake"},
        // The handbrake is a pair of buttons, one shown at a time: a press toggles it.
        {KeyCode::Space, B::X, "PanelKontrol/HandBrakeOn"},
        {KeyCode::Space, B::X, "PanelKontrol/HandBrakeOff"},
        {KeyCode::A, B::DpadLeft, "PanelKontrol/Arrows/ArrowLeft"},
        {KeyCode::LeftArrow, std::nullopt, "PanelKontrol/Arrows/ArrowLeft"},
        {KeyCode::D, B::DpadRight, "PanelKontrol/Arrows/ArrowRight"},
        {KeyCode::RightArrow, std::nullopt, "PanelKontrol/Arrows/ArrowRight"},
        {KeyCode::L, B::Y, "PanelKontrol/ButtonLampu"},
        {KeyCode::B, B::LeftShoulder, "PanelKontrol/ButtonBel"},
    };
}

}  // namespace kv::ui
