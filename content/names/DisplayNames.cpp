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

std::string Lookup(std::span<const Entry> table, std::string_view templateName) {
    auto it = std::find_if(table.begin(), table.end(), [&](const Entry& e) { return e.first == templateName; });
    return std::string(it != table.end() ? it->second : templateName);
}

}  // namespace

std::string TruckDisplayName(std::string_view templateName) { return Lookup(kTrucks, templateName); }
std::string DriverDisplayName(std::string_view templateName) { return Lookup(kDrivers, templateName); }

}  // namespace kv
