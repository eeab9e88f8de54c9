#pragma once
// The driving screen's art, from the "Hud/Atlas" pictures: the dials with their numbers behind
// the speed and rev needles, the steering wheel, pedal plates, key caps, the handbrake's (P)
// symbol and the hide button that shows what a press does next.
#include "platform/ui.h"

#include <functional>

namespace kv {

class SpeedoMeter;

/// The housing "Speedometer" under `panel` (bottom centre) with the dials "DialSpeed" (km/h) and
/// "DialRPM" (x1000 rpm), their numbers under "Numbers" ("Speed0" .. "Speed140", "Rpm0" ..
/// "Rpm3"), the needles "NeedleSpeed" and "NeedleRPM" pivoting at the dials' centres, and the
/// meter itself with its angles set to the dials' scales.
SpeedoMeter* BuildGauges(Transform* panel);

/// A ridged pedal plate with `label` at its foot (the label object stays "Text").
void DressPedal(GameObject* pedal, std::string label);
/// A key cap behind a button's label, tinted by the button's own colour.
void DressKey(GameObject* button);
/// The handbrake switch as the round (P) symbol: grey while off, lit red while `engaged`.
void DressHandbrake(GameObject* button, bool engaged);
/// The steering wheel's picture: rim, spokes and hub, a marker at the top.
void DressWheel(GameObject* wheel);
/// An arrow icon on a steering-arrow button in place of its "<" or ">".
void DressArrow(GameObject* button, bool left);
/// The hide button: an open eye and "Hide" while the controls show, a shut eye and "Show"
/// while `hidden` says they are hidden.
void DressHideButton(GameObject* button, std::function<bool()> hidden);

}  // namespace kv
