#pragma once
// What the menu calls each truck and driver. The templates keep their own names (the play scene,
// the online spawner and the stored keys go by index and template); these are only shown.
#include <string>
#include <string_view>

namespace kv {

/// The truck's name for the player; a template missing from the table shows its template name.
std::string TruckDisplayName(std::string_view templateName);
/// The driver's first name; a template missing from the table shows its template name.
std::string DriverDisplayName(std::string_view templateName);

}  // namespace kv
