#pragma once
// The driving screen's pictures: one atlas, "Hud/Atlas", painted at start-up, and the dials'
// scales that both the painted ticks and the needles' angles come from.
#include "platform/ui.h"

#include <memory>
#include <string_view>

namespace kv {

/// A round dial's scale: the needle's rotation about z at the first and last figure (degrees,
/// counter-clockwise on screen, 0 pointing up), the figure at full scale and the tick spacing.
struct DialScale {
    float startAngle;   ///< degrees about z at 0
    float endAngle;     ///< degrees about z at maxValue
    float maxValue;     ///< the figure at full scale (km/h, or thousands of rpm)
    float majorStep;    ///< figures between numbered ticks
    int minorPerMajor;  ///< ticks per numbered step
    float redFrom;      ///< the figure where the red zone starts; maxValue or more: none

    /// The rotation about z that points at `value` (kept within the scale).
    float AngleOf(float value) const;
};

/// The speedometer, in km/h. The needle's figure is m/s x 2.7, so its full scale is 140 / 3.6 x 2.7.
inline constexpr DialScale kSpeedDial{505.0f, 215.0f, 140.0f, 20.0f, 2, 1000.0f};
/// The rev counter, in thousands of rpm; red from where the engine's torque ends.
inline constexpr DialScale kRevDial{505.0f, 215.0f, 3.0f, 1.0f, 4, 2.5f};

/// A picture of the atlas by name: "SpeedDial", "RevDial", "Wheel", "Plate", "Pedal", "Needle",
/// "Hub", "Key", "Handbrake", "EyeOpen", "EyeShut", "ArrowLeft", "ArrowRight". Null when the
/// pictures are not registered or the name is unknown.
std::shared_ptr<const Sprite> HudSprite(std::string_view name);

}  // namespace kv
