#pragma once
// The garage's customisation screen: its tabs and their panels, the body-mod hotspots.
#include "platform/engine.h"

namespace kv {

class MenuManager;

/// Builds the screen under the garage panel and hands its panels to the menu.
void BuildGarage(GameObject* garagePanel, MenuManager* menu);

}  // namespace kv
