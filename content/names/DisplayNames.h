#pragma once
// What the menu calls each truck, driver, body part and horn set. The templates keep their own
// names (the play scene, the online spawner and the stored keys go by index and template); these
// are only shown.
#include <string>
#include <string_view>

namespace kv {

/// The truck's name for the player; a template missing from the table shows its template name.
std::string TruckDisplayName(std::string_view templateName);
/// The driver's first name; a template missing from the table shows its template name.
std::string DriverDisplayName(std::string_view templateName);
/// A body-mod category's name ("FrontBumper": "Front bumper"); the objects and stored keys keep
/// the category; one missing from the table shows its key.
std::string ModPartDisplayName(std::string_view modKey);
/// A horn set's name ("Sirene": "Siren"); one missing from the table shows its key.
std::string HornSetDisplayName(std::string_view set);

}  // namespace kv
