#pragma once
// The delivery loop: a few deliveries on offer, made from the map's destinations; the one taken
// sends the GPS to its pick-up, a stop there loads the cargo (the truck gets heavier), a stop at
// the drop-off pays for it and stores the money. Cancelling, leaving the play scene or a teleport
// while loaded ends it unpaid; resetting the truck keeps it.
#include "game/deliveries/DeliveryRules.h"
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/ui.h"

#include <string>
#include <vector>

namespace kv {

class GPSManager;
class GPSRoute;
class Rigidbody;
class TeleportManager;

/// One delivery on offer: what, from where to where, and what it pays.
struct DeliveryOffer {
    std::string cargo;
    float mass = 0;         ///< kg
    int pickup = -1;        ///< destination index
    int dropoff = -1;       ///< destination index
    float distance = 0;     ///< m along the GPS route from the pick-up to the drop-off
    int pay = 0;
    int bonus = 0;          ///< paid on top when delivered within the par time
    float parTime = 0;      ///< s from loading
};

class DeliveryManager : public Component {
public:
    const DeliveryRules* rules = nullptr;     ///< the table; set by the scene
    Ref<GPSManager> gpsManager;               ///< destinations and routes; the instance when unset
    Ref<TeleportManager> teleportManager;     ///< a teleport while loaded ends the delivery
    Ref<GPSRoute> gpsRoute;                   ///< shown to the pick-up, then to the drop-off
    Ref<GameObject> panelDelivered;           ///< shown on arrival
    Ref<Text> deliveredText;                  ///< the pay, the bonus and the time
    Ref<Text> statusText;                     ///< the driving screen's line about the delivery
    Ref<Text> moneyText;                      ///< the driving screen's money and level
    Ref<GameObject> cancelButton;             ///< shown while a delivery is on
    TemplatePtr loadPrefab;                   ///< put on the truck while loaded

    std::vector<DeliveryOffer> offers;
    int active = -1;              ///< the offer taken, -1 for none
    std::string cargo;            ///< the active delivery's cargo
    std::string pickup;           ///< destination names, as under World/Destinations
    std::string dropoff;
    bool loaded = false;
    int pay = 0;
    int bonus = 0;
    float distance = 0;           ///< m
    float timeLeft = 0;           ///< s of the par time left (counts from loading; negative when late)
    int money = 0;                ///< the stored "Money"
    int deliveriesDone = 0;       ///< the stored "DeliveriesDone"
    int level = 1;

    /// Raised when the cargo is loaded (cargo, mass) and when it leaves the truck (delivered or not).
    Event<const std::string&, float> onLoaded;
    Event<> onUnloaded;
    /// Raised on a paid delivery: the pay, the bonus, the seconds from loading.
    Event<int, int, float> onDelivered;

    void TakeDelivery(int index);
    void Cancel();
    /// Makes a new set of offers for the player's truck.
    void MakeOffers();
    /// The truck's load: the GPS route's length between two destinations, in metres.
    float RouteLength(int from, int to) const;
    std::string DestinationName(int index) const;
    /// Closes the arrival panel.
    void CloseDelivered();

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Inspect(Inspector& inspector) override;

private:
    GameObject* Truck() const;
    GameObject* Destination(int index) const;
    bool StoppedAt(GameObject* truck, int destination) const;
    void Route(int destination);
    void Load(GameObject* truck);
    void Deliver();
    void ClearActive();  ///< no delivery taken: the console fields back to empty
    void End(std::string_view why);
    void ApplyMass(GameObject* truck);
    void RestoreMass();
    void ReadStore();
    void ShowStatus();

    Ref<Rigidbody> heavyBody_;   // the body carrying the cargo's mass
    float baseMass_ = 0;         // its mass before loading
    Ref<GameObject> load_;       // the load shown on the truck
    float loadedAt_ = 0;         // game time of loading
    unsigned offerRound_ = 0;    // varies the offers after each delivery
    ListenerToken teleportToken_;

    static constexpr auto inspected = InspectList(
        InspectField("active", &DeliveryManager::active),
        InspectField("cargo", &DeliveryManager::cargo),
        InspectField("pickup", &DeliveryManager::pickup),
        InspectField("dropoff", &DeliveryManager::dropoff),
        InspectField("loaded", &DeliveryManager::loaded),
        InspectField("pay", &DeliveryManager::pay),
        InspectField("bonus", &DeliveryManager::bonus),
        InspectField("distance", &DeliveryManager::distance),
        InspectField("timeLeft", &DeliveryManager::timeLeft),
        InspectField("money", &DeliveryManager::money),
        InspectField("deliveriesDone", &DeliveryManager::deliveriesDone),
        InspectField("level", &DeliveryManager::level),
        InspectField("panelDelivered", &DeliveryManager::panelDelivered));
};

}  // namespace kv
