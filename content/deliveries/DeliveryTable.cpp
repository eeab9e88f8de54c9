// A C++ table rather than a data file: the compiler checks every row, nothing can fail to load,
// and the menu and the play scene read the same values without a file to find.
#include "content/deliveries/DeliveryTable.h"

namespace kv {

const DeliveryRules& DeliveryTable() {
    static const DeliveryRules rules = [] {
        DeliveryRules r;
        r.cargo = {
            {"Parcels", 2500.0f, 0},       {"Furniture", 3500.0f, 0},
            {"Fuel", 7000.0f, 1},          {"Milk", 6000.0f, 1},
            {"Gravel", 9000.0f, 2},        {"Sand", 8000.0f, 2},
            {"Steel crates", 6000.0f, 3},  {"Timber crates", 4500.0f, 3},
        };
        r.offerCount = 3;
        r.basePay = 100;
        r.payPerKm = 120.0f;
        r.payPerTonneKm = 15.0f;
        r.parSpeed = 9.0f;  // about 32 km/h on average through the town
        r.parMargin = 60.0f;
        r.bonusShare = 0.25f;
        r.stopRadius = 15.0f;
        r.stopSpeed = 1.0f;
        r.levelAt = {1, 3, 6, 10, 15, 21, 28, 36, 45};
        r.truckPrice = {0, 1500, 2500, 3500};
        r.driverPrice = 800;
        r.modPrice = 300;
        r.hornSetPrice = 500;
        return r;
    }();
    return rules;
}

}  // namespace kv
