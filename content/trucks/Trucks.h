#pragma once
// The drivable trucks, in truck-index order: the menu's display list, the play scene's spawn
// list and the online spawner all use this one list.
#include "platform/engine.h"

#include <vector>

namespace kv {

inline constexpr const char* kTruckFolder = "Vehicle";

/// Adds the truck templates to the resource folder "Vehicle", in truck-index order.
void RegisterTrucks();
std::vector<TemplatePtr> TruckTemplates();

}  // namespace kv
