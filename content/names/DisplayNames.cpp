/*
 * Turns internal keys into the text shown to the player, using a constant table for each kind of
 * thing. The public functions only pick a table and pass the key to one shared search, so matching
 * and the fallback work alike for them. Nothing here changes at run time, so calls can come in any
 * order.
 */
#include "content/names/DisplayNames.h"

#include <algorithm>
#include <span>
#include <utility>

namespace kv {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;  // template name, shown name

// By the truck's build: cargo, axles (a tandem rear is 6x4, a single rear axle 4x2).
constexpr Entry kTrucks[] = {
    {"Truck_0", "Kestrel 6x4 Box Van"},
    {"Truck_1", "Harrier 6x4 Tanker"},
    {"Truck_2", "Osprey 4x2 Tipper"},
    {"Truck_3", "Merlin 4x2 Flatbed"},
};

// In the order of the sixteen figures' looks.
constexpr Entry kDrivers[] = {
    {"Character0", "Budi"},   {"Character1", "Sari"},    {"Character2", "Agus"},    {"Character3", "Dewi"},
    {"Character4", "Joko"},   {"Character5", "Rina"},    {"Character6", "Eko"},     {"Character7", "Tono"},
    {"Character8", "Wati"},   {"Character9", "Yanto"},   {"Character10", "Lina"},   {"Character11", "Bambang"},
    {"Character12", "Putri"}, {"Character13", "Hendra"}, {"Character14", "Maya"},   {"Character15", "Slamet"},
};

// The body-mod categories, by where each part sits on the truck.
constexpr Entry kModParts[] = {
    {"CargoBody", "Cargo load"},       {"Exhaust", "Exhaust"},          {"FrontBumper", "Front bumper"},
    {"FrontLightBar", "Front light bar"}, {"LadderLeft", "Left ladder"}, {"LadderRight", "Right ladder"},
    {"Mirror", "Mirror"},              {"Mudflap", "Mudflaps"},         {"RearBumper", "Rear bumper"},
    {"RoofBar", "Roof bar"},           {"RoofCap", "Roof cap"},         {"RoofLightBar", "Roof light bar"},
    {"SideSkirt", "Side skirt"},       {"Strobo1", "Roof strobe"},      {"Strobo2", "Grille strobe"},
    {"Strobo3", "Rear strobe"},
};

// Keys must match the caller's exactly, capitals included; a misspelt one raises no error and the
// raw key is shown.
constexpr Entry kHornSets[] = {
    {"Sirene", "Siren"},          {"TeloletV3", "Telolet V3"},  {"TeloletV4", "Telolet V4"},
    {"TeloletViral1", "Viral 1"}, {"TeloletViral2", "Viral 2"}, {"TeloletViral3", "Viral 3"},
};

// Scans from the front, so if a key stood twice the first row would win.
std::string Lookup(std::span<const Entry> table, std::string_view templateName) {
    auto it = std::find_if(table.begin(), table.end(), [&](const Entry& e) { return e.first == templateName; });
    // The end test guards the read, as a failed search leaves no entry. Copying into a std::string
    // keeps the result valid after the caller's key is gone.
    return std::string(it != table.end() ? it->second : templateName);
}

}  // namespace

// "Truck_2" gives "Osprey 4x2 Tipper", while "truck_2" matches no row and comes back unchanged.
std::string TruckDisplayName(std::string_view templateName) { return Lookup(kTrucks, templateName); }
std::string DriverDisplayName(std::string_view templateName) { return Lookup(kDrivers, templateName); }
std::string ModPartDisplayName(std::string_view modKey) { return Lookup(kModParts, modKey); }
std::string HornSetDisplayName(std::string_view set) { return Lookup(kHornSets, set); }

}  // namespace kv
