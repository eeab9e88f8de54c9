#pragma once
#include "platform/engine.h"

namespace kv {

class ButtonManager;

/// The horn panel "PanelBasuri" on the driving controls: a row of buttons per horn set, shown
/// when the truck model has the set unlocked; and the plain horn button "ButtonBel".
void BuildHornPanel(GameObject* drivingPanel, ButtonManager* buttons);

}  // namespace kv
