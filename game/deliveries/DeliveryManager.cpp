/*
 * Runs one delivery at a time as a small state machine over two fields: active, an index into
 * offers, and loaded. TakeDelivery sets the index, then Update polls the truck every frame and
 * moves on through Load at the pick-up and Deliver at the drop-off, while End is the unpaid way
 * out. Because active indexes offers, the list must keep its order while a delivery is on; Deliver
 * therefore clears active before it makes new offers. Money and the delivery count live in the
 * preferences, and the level is worked out from the count.
 */
#include "game/deliveries/DeliveryManager.h"

#include "game/common/PrefKeys.h"
#include "game/navigation/GPSManager.h"
#include "game/navigation/GPSRoute.h"
#include "game/navigation/TeleportManager.h"
#include "platform/physics.h"
#include "platform/prefs.h"

#include <fmt/format.h>

#include <random>

namespace kv {

namespace {
constexpr std::string_view kMoneyKey = "Money";
constexpr std::string_view kDoneKey = "DeliveriesDone";

// Rounds to whole seconds on the absolute value and puts the sign in front, so late times read
// naturally: 125.6 gives "2:06" and -75.2 gives "-1:15".
std::string Clock(float seconds) {
    const int s = static_cast<int>(std::abs(seconds) + 0.5f);
    return fmt::format("{}{}:{:02}", seconds < 0 ? "-" : "", s / 60, s % 60);
}
}  // namespace

// The order matters: MakeOffers needs the GPS manager for its places and the stored delivery count
// for its seed.
void DeliveryManager::Start() {
    if (!gpsManager) gpsManager = GPSManager::Instance();
    if (teleportManager) {
        // The listener holds a Ref and tests it before use, so a teleport raised after this
        // component is gone does nothing. A teleport before loading leaves the delivery running.
        Ref<DeliveryManager> self = this;
        teleportToken_ = teleportManager->onTeleported.AddListener([self] {
            if (self && self->loaded) self->End("a teleport while loaded");
        });
    }
    if (panelDelivered) panelDelivered->SetActive(false);
    ReadStore();
    MakeOffers();
    ShowStatus();
}

void DeliveryManager::ReadStore() {
    money = Prefs().GetInt(kMoneyKey, 0);
    deliveriesDone = Prefs().GetInt(kDoneKey, 0);
    // The level is derived and never stored, so a changed table applies at the next start. With
    // thresholds 3 and 8, four deliveries done give level 2.
    level = rules ? rules->Level(deliveriesDone) : 1;
}

// Null for an index out of range, -1 included. Callers build on that: the name becomes empty, the
// route length 0 and StoppedAt false.
GameObject* DeliveryManager::Destination(int index) const {
    if (!gpsManager || index < 0 || index >= static_cast<int>(gpsManager->destinationPoints.size())) return nullptr;
    return gpsManager->destinationPoints[index].get();
}

std::string DeliveryManager::DestinationName(int index) const {
    GameObject* d = Destination(index);
    return d ? d->name() : std::string();
}

// Looked up on every call rather than kept, so a truck that was replaced is picked up through the
// managers' Player.
GameObject* DeliveryManager::Truck() const {
    if (gpsManager && gpsManager->Player) return gpsManager->Player.get();
    if (teleportManager && teleportManager->Player) return teleportManager->Player.get();
    return nullptr;
}

// Adds the straight legs from the pick-up to the first node and from the last node to the drop-off
// to the lengths between nodes. A result of 0 means no route, which MakeOffers takes as a reason
// to drop the pair.
float DeliveryManager::RouteLength(int from, int to) const {
    GameObject* a = Destination(from);
    GameObject* b = Destination(to);
    if (!a || !b) return 0.0f;
    const Vector3 pa = a->transform()->position(), pb = b->transform()->position();
    std::vector<GPSNode*> path =
        GPSManager::FindPath(gpsManager->GetNearestNode(pa), gpsManager->GetNearestNode(pb));
    if (path.empty()) return 0.0f;
    float metres = Vector3::Distance(pa, path.front()->transform()->position()) +
                   Vector3::Distance(path.back()->transform()->position(), pb);
    // Written as i + 1 < size so that a path of a single node adds nothing.
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        metres += Vector3::Distance(path[i]->transform()->position(), path[i + 1]->transform()->position());
    return metres;
}

// Draws random pairs of places and keeps those that have a route and are not on the list yet. The
// seed depends on the delivery count and the round, so calling this again without a delivery in
// between gives the same offers for the same truck and map.
void DeliveryManager::MakeOffers() {
    offers.clear();
    const int places = gpsManager ? static_cast<int>(gpsManager->destinationPoints.size()) : 0;
    if (!rules || places < 2) return;
    const int truck = Prefs().GetInt(PrefKeys::VehicleID, 0);
    std::vector<const CargoKind*> carried;
    for (const auto& kind : rules->cargo)
        if (kind.truck == truck) carried.push_back(&kind);
    if (carried.empty()) {
        Log::Warning("[Deliveries] truck {} carries no cargo of the table; no deliveries on offer", truck);
        return;
    }
    // Its own generator, so that the offers do not shift the game's seeded random stream.
    std::minstd_rand pick(1u + static_cast<unsigned>(deliveriesDone) * 7919u + offerRound_ * 104729u);
    // The cap on tries ends the loop when there are too few distinct pairs: two places allow just
    // two, so a third offer could never be found.
    for (int tries = 0; static_cast<int>(offers.size()) < rules->offerCount && tries < 50; ++tries) {
        DeliveryOffer o;
        o.pickup = static_cast<int>(pick() % places);
        // Steps 1 to places - 1 ahead and wraps, so the drop-off never equals the pick-up. With 5
        // places and pick-up 3, the draws 0 to 3 give 4, 0, 1 and 2.
        o.dropoff = static_cast<int>((o.pickup + 1 + pick() % (places - 1)) % places);
        const CargoKind& kind = *carried[pick() % carried.size()];
        o.distance = RouteLength(o.pickup, o.dropoff);
        if (o.distance <= 0.0f) continue;  // no road between them
        bool same = false;
        for (const auto& other : offers) same = same || (other.pickup == o.pickup && other.dropoff == o.dropoff);
        if (same) continue;
        o.cargo = kind.name;
        o.mass = kind.mass;
        o.pay = rules->Pay(o.distance, o.mass);
        o.bonus = rules->Bonus(o.pay);
        o.parTime = rules->ParTime(o.distance);
        offers.push_back(o);
    }
}

void DeliveryManager::TakeDelivery(int index) {
    if (index < 0 || index >= static_cast<int>(offers.size())) {
        Log::Warning("[Deliveries] no delivery {} on offer ({} offered)", index, offers.size());
        return;
    }
    // End leaves offers alone, so index is still valid afterwards, even when it names the delivery
    // just ended.
    if (active >= 0) End("another delivery taken");
    const DeliveryOffer& o = offers[index];
    active = index;
    // These are copies for the status line and the inspector; the later steps read mass, places,
    // pay and par time from offers[active].
    cargo = o.cargo;
    pickup = DestinationName(o.pickup);
    dropoff = DestinationName(o.dropoff);
    loaded = false;
    pay = o.pay;
    bonus = o.bonus;
    distance = o.distance;
    timeLeft = o.parTime;
    if (panelDelivered) panelDelivered->SetActive(false);
    Route(o.pickup);
    Log::Info(fmt::format("Delivery taken: {} from {} to {}, {:.0f} m, pay {}", cargo, pickup, dropoff, distance, pay));
    ShowStatus();
}

// The destination is set before the path is requested. The route object is switched on here
// because Deliver switches it off.
void DeliveryManager::Route(int destination) {
    if (gpsManager) gpsManager->SetDestination(destination);
    if (!gpsRoute) return;
    gpsRoute->gameObject()->SetActive(true);
    gpsRoute->RequestPath();
}

void DeliveryManager::Cancel() {
    if (active < 0) return;
    End("cancelled");
}

// The log needs cargo, so it comes before ClearActive. The offers stay as they are and the same
// one can be taken again.
void DeliveryManager::End(std::string_view why) {
    Log::Info(fmt::format("Delivery of {} ended unpaid: {}", cargo, why));
    if (loaded) RestoreMass();
    ClearActive();
    ShowStatus();
}

void DeliveryManager::ClearActive() {
    active = -1;
    loaded = false;
    cargo.clear();
    pickup.clear();
    dropoff.clear();
    pay = bonus = 0;
    distance = timeLeft = 0;
}

bool DeliveryManager::StoppedAt(GameObject* truck, int destination) const {
    GameObject* d = Destination(destination);
    if (!d || !rules) return false;
    const Vector3 at = truck->transform()->position(), goal = d->transform()->position();
    // Height is left out, so a destination marker above or below the road does not count against
    // the stop radius.
    const Vector3 flat{at.x - goal.x, 0.0f, at.z - goal.z};
    if (flat.magnitude() > rules->stopRadius) return false;
    auto* body = truck->GetComponent<Rigidbody>();
    // A truck without a Rigidbody counts as stopped once it is within the radius.
    return !body || body->velocity().magnitude() < rules->stopSpeed;
}

void DeliveryManager::Update() {
    if (active < 0) return;
    GameObject* truck = Truck();
    if (!truck) return;
    const DeliveryOffer& o = offers[active];
    if (!loaded) {
        if (StoppedAt(truck, o.pickup)) Load(truck);
    } else {
        // Computed from the loading time instead of counted down, so no error builds up. Par 100,
        // loaded at 50 and now 170 leaves -20.
        timeLeft = o.parTime - (Time::time() - loadedAt_);
        ApplyMass(truck);  // again when the truck was made anew
        // Deliver empties and refills offers, so o must not be used after this call.
        if (StoppedAt(truck, o.dropoff)) Deliver();
    }
    ShowStatus();
}

void DeliveryManager::Load(GameObject* truck) {
    const DeliveryOffer& o = offers[active];
    loaded = true;
    loadedAt_ = Time::time();
    timeLeft = o.parTime;
    ApplyMass(truck);
    Route(o.dropoff);
    Log::Info(fmt::format("Delivery loaded: {} ({:.0f} kg) at {}", cargo, o.mass, pickup));
    onLoaded.Invoke(cargo, o.mass);
}

// Runs every frame while loaded and returns at once if this body already carries the cargo. For a
// new body it first undoes the old one, so the mass is added once per body and baseMass_ is always
// a mass without cargo.
void DeliveryManager::ApplyMass(GameObject* truck) {
    auto* body = truck->GetComponent<Rigidbody>();
    if (!body || heavyBody_.get() == body) return;
    RestoreMass();
    heavyBody_ = body;
    baseMass_ = body->mass();
    body->SetMass(baseMass_ + offers[active].mass);
    if (loadPrefab && !load_) load_ = Instantiate(*loadPrefab, truck->transform());
}

void DeliveryManager::RestoreMass() {
    if (heavyBody_) heavyBody_->SetMass(baseMass_);
    heavyBody_ = nullptr;
    if (load_) Destroy(load_.get());
    load_ = nullptr;
    onUnloaded.Invoke();
}

void DeliveryManager::Deliver() {
    // A copy, because MakeOffers below clears the list it comes from.
    const DeliveryOffer o = offers[active];
    const float took = Time::time() - loadedAt_;
    // The bonus is all or nothing, and arriving exactly on par still earns it.
    const int earned = o.pay + (took <= o.parTime ? o.bonus : 0);
    money += earned;
    deliveriesDone += 1;
    Prefs().SetInt(kMoneyKey, money);
    Prefs().SetInt(kDoneKey, deliveriesDone);
    if (!Prefs().Flush()) Log::Warning("[Deliveries] the money could not be made durable yet; it is kept in the store");
    level = rules ? rules->Level(deliveriesDone) : 1;
    Log::Info(fmt::format("Delivered: {} to {} in {}, pay {}, bonus {}", cargo, dropoff, Clock(took), o.pay,
                          earned - o.pay));
    if (deliveredText)
        deliveredText->SetText(fmt::format("{} delivered to {}\nPay {}\nTime bonus {}\nTime {} (par {})\nMoney {}",
                                           cargo, dropoff, o.pay, earned - o.pay, Clock(took), Clock(o.parTime),
                                           money));
    if (panelDelivered) panelDelivered->SetActive(true);
    RestoreMass();
    // Raised before ClearActive, so listeners can still read the cargo and the place names.
    onDelivered.Invoke(o.pay, earned - o.pay, took);
    ClearActive();
    if (gpsRoute) gpsRoute->gameObject()->SetActive(false);
    // Must come before MakeOffers, which uses the round in its seed.
    ++offerRound_;
    MakeOffers();
    ShowStatus();
}

void DeliveryManager::CloseDelivered() {
    if (panelDelivered) panelDelivered->SetActive(false);
}

// Called every frame while a delivery is on; the button is switched only when its state differs.
void DeliveryManager::ShowStatus() {
    if (moneyText) moneyText->SetText(fmt::format("$ {}   Level {}", money, level));
    if (cancelButton && cancelButton->activeSelf() != (active >= 0)) cancelButton->SetActive(active >= 0);
    // The teleport's confirmation says what a jump does to a loaded delivery.
    if (teleportManager && teleportManager->ReadyTeleportPannel) {
        if (Transform* t = teleportManager->ReadyTeleportPannel->transform()->Find("Text"))
            if (auto* text = t->gameObject()->GetComponent<Text>())
                text->SetText(loaded ? "Teleport ends the delivery unpaid" : "Ready to teleport");
    }
    if (!statusText) return;
    if (active < 0) statusText->SetText("");
    else if (!loaded) statusText->SetText(fmt::format("Pick up {} at {}", cargo, pickup));
    else statusText->SetText(fmt::format("{} to {}   {}", cargo, dropoff, Clock(timeLeft)));
}

// Sets the mass back directly instead of through RestoreMass, so no unload event is raised during
// teardown.
void DeliveryManager::OnDestroy() {
    if (active >= 0) Log::Info(fmt::format("Delivery of {} ended unpaid: left the play scene", cargo));
    if (teleportManager) teleportManager->onTeleported.RemoveListener(teleportToken_);
    if (heavyBody_) heavyBody_->SetMass(baseMass_);
}

void DeliveryManager::Inspect(Inspector& in) {
    // Written out by hand so that the places appear as names instead of indices.
    in.BeginList("offers");
    for (const auto& o : offers) {
        in.BeginObject("");
        in.Field("cargo", o.cargo);
        in.Field("mass", o.mass);
        in.Field("pickup", DestinationName(o.pickup));
        in.Field("dropoff", DestinationName(o.dropoff));
        in.Field("distance", o.distance);
        in.Field("pay", o.pay);
        in.Field("bonus", o.bonus);
        in.Field("parTime", o.parTime);
        in.EndObject();
    }
    in.EndList();
    InspectFields(in, *this, inspected);
    in.Bind("TakeDelivery", this, &DeliveryManager::TakeDelivery);
    in.Bind("Cancel", this, &DeliveryManager::Cancel);
    in.Bind("MakeOffers", this, &DeliveryManager::MakeOffers);
    in.Bind("CloseDelivered", this, &DeliveryManager::CloseDelivered);
}

}  // namespace kv
