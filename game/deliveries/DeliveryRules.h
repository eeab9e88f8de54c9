#pragma once
// What deliveries carry, what they pay, how a player's level grows and what money buys: one
// table, filled by the content (content/deliveries/DeliveryTable.cpp), read by the play scene's
// delivery manager and the menu's shop.
#include <string>
#include <vector>

namespace kv {

/// One kind of cargo and the truck that carries it.
struct CargoKind {
    std::string name;  ///< shown in the job list ("Gravel")
    float mass = 0;    ///< kg added to the truck while loaded
    int truck = 0;     ///< the truck index that carries it (0 box van, 1 tanker, 2 tipper, 3 flatbed)
};

struct DeliveryRules {
    std::vector<CargoKind> cargo;
    int offerCount = 3;              ///< deliveries on offer at a time
    int basePay = 0;                 ///< money for any delivery
    float payPerKm = 0;              ///< money per km of route
    float payPerTonneKm = 0;         ///< money per tonne and km
    float parSpeed = 10;             ///< m/s: the par time is the route at this speed...
    float parMargin = 60;            ///< ...plus this many seconds
    float bonusShare = 0.25f;        ///< the time bonus as a share of the pay
    float stopRadius = 15;           ///< m: how near the pick-up or drop-off the truck stops
    float stopSpeed = 1;             ///< m/s: below this the truck has stopped
    std::vector<int> levelAt;        ///< deliveries done to reach level 2, 3, ... (ascending)

    // Prices, in money, of what can also be unlocked with a rewarded ad.
    std::vector<int> truckPrice;     ///< by truck index
    int driverPrice = 0;
    int modPrice = 0;                ///< one body-mod variant
    int hornSetPrice = 0;

    /// Level 1 with nothing done, one more for each threshold reached.
    int Level(int deliveriesDone) const {
        int level = 1;
        for (int at : levelAt)
            if (deliveriesDone >= at) ++level;
        return level;
    }
    int Pay(float metres, float kg) const {
        const float km = metres / 1000.0f, tonnes = kg / 1000.0f;
        return basePay + static_cast<int>(km * payPerKm + km * tonnes * payPerTonneKm + 0.5f);
    }
    float ParTime(float metres) const { return parMargin + metres / parSpeed; }
    int Bonus(int pay) const { return static_cast<int>(pay * bonusShare + 0.5f); }
    int TruckPrice(int truck) const {
        return truck >= 0 && truck < static_cast<int>(truckPrice.size()) ? truckPrice[truck] : 0;
    }
};

}  // namespace kv
