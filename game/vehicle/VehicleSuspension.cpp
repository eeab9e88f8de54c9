/*
 * Loads, applies and shares a truck's wheel stance. Awake fills the baseline and, for the player's
 * own truck or outside online play, the stored set-up; Start then sends the six values to the
 * other copies, which apply them in SetSuspension. Both ways end in Apply, which works out the
 * wheel positions from the baseline, so the baseline must be filled before it runs. Stored values
 * are keyed by truck index, not by player.
 */
#include "game/vehicle/VehicleSuspension.h"

#include "game/common/GameMode.h"
#include "game/common/PrefKeys.h"
#include "game/vehicle/VehicleGenerator.h"
#include "platform/prefs.h"

namespace kv {

namespace {
std::string Key(std::string_view prefix, int id) { return PrefKeys::Indexed(prefix, id); }
std::string WheelKey(int wheel, const char* axis, int id) {
    return Key(std::string(PrefKeys::WheelNames[wheel]) + axis, id);
}
}  // namespace

SuspensionSetup SuspensionSetup::Load(int id) {
    auto& p = Prefs();
    // The values are matched by position, so this order must stay that of the fields in
    // SuspensionSetup.
    return {p.GetFloat(Key(PrefKeys::CamberFront, id)), p.GetFloat(Key(PrefKeys::CamberRear, id)),
            p.GetFloat(Key(PrefKeys::TravelFront, id)), p.GetFloat(Key(PrefKeys::TravelRear, id)),
            p.GetFloat(Key(PrefKeys::OffsetFront, id)), p.GetFloat(Key(PrefKeys::OffsetRear, id))};
}

WheelBaseline WheelBaseline::Load(int id) {
    WheelBaseline b;
    for (int i = 0; i < 6; ++i) {
        // The wheel index picks both the name in the key and the array slot; Store must keep the
        // same pairing.
        b.x[static_cast<std::size_t>(i)] = Prefs().GetFloat(WheelKey(i, "_X", id));
        b.y[static_cast<std::size_t>(i)] = Prefs().GetFloat(WheelKey(i, "_Y", id));
    }
    return b;
}

void WheelBaseline::Store(int id) const {
    for (int i = 0; i < 6; ++i) {
        Prefs().SetFloat(WheelKey(i, "_X", id), x[static_cast<std::size_t>(i)]);
        Prefs().SetFloat(WheelKey(i, "_Y", id), y[static_cast<std::size_t>(i)]);
    }
}

// A missing wheel keeps 0 for both values; ApplySuspension skips it as well.
WheelBaseline ReadBaseline(const std::array<GameObject*, 6>& wheels) {
    WheelBaseline b;
    for (std::size_t i = 0; i < 6; ++i)
        if (wheels[i]) {
            b.x[i] = wheels[i]->transform()->localPosition().x;
            b.y[i] = wheels[i]->transform()->localPosition().y;
        }
    return b;
}

// x and y are set from the baseline, not from the present position, so applying the same set-up
// twice gives the same result. Example: the rear left wheel (index 2) at base x -0.9, y 0.5 with
// offset 0.05 and travel 0.1 goes to x -0.95, y 0.4; its right partner at x 0.9 goes to 0.95.
void ApplySuspension(const std::array<GameObject*, 6>& wheels, const WheelBaseline& base, const SuspensionSetup& s) {
    for (std::size_t i = 0; i < 6; ++i) {
        if (!wheels[i]) continue;
        bool front = i < 2;
        float side = i % 2 == 0 ? -1.0f : 1.0f;  // left wheels are the even ones
        float camber = front ? s.CamberFront : s.CamberRear;
        float offset = front ? s.OffsetFront : s.OffsetRear;
        float travel = front ? s.TravelFront : s.TravelRear;
        Transform* t = wheels[i]->transform();
        // Camber is mirrored by side, and a local turn about x or y is reset to 0.
        t->SetLocalEulerAngles({0, 0, side * camber});
        Vector3 p = t->localPosition();
        t->SetLocalPosition({base.x[i] + side * offset, base.y[i] - travel, p.z});
    }
}

void VehicleSuspension::Generate() {
    VehicleID = VehicleGenerator::ParseTruckIndex(gameObject()->name(), VehicleID);
    WheelFL = GameObject::Find("WheelFL_Colliders");
    WheelFR = GameObject::Find("WheelFR_Colliders");
    WheelRL = GameObject::Find("WheelRL_Colliders");
    WheelRR = GameObject::Find("WheelRR_Colliders");
    WheelRL2 = GameObject::Find("WheelRL2_Colliders");
    WheelRR2 = GameObject::Find("WheelRR2_Colliders");
}

std::array<GameObject*, 6> VehicleSuspension::Wheels() const {
    return {WheelFL.get(), WheelFR.get(), WheelRL.get(), WheelRR.get(), WheelRL2.get(), WheelRR2.get()};
}

// xs_ and ys_ point at the named per-wheel fields in the order of Wheels(), so these loops and the
// inspector work on the same values.
WheelBaseline VehicleSuspension::Baseline() const {
    WheelBaseline b;
    for (std::size_t i = 0; i < 6; ++i) {
        b.x[i] = *xs_[i];
        b.y[i] = *ys_[i];
    }
    return b;
}

void VehicleSuspension::TakeBaseline(const WheelBaseline& b) {
    for (std::size_t i = 0; i < 6; ++i) {
        *xs_[i] = b.x[i];
        *ys_[i] = b.y[i];
    }
}

void VehicleSuspension::Awake() {
    rpcs.Register("SetSuspension", &VehicleSuspension::SetSuspension);
    networkView = GetComponent<NetworkView>();
    bool play = SceneManager::GetActiveScene().name() == "Play";
    // An online truck in Play without a network view is treated as another player's.
    if (!play || !IsOnlineMode() || (networkView && networkView->isMine)) SetupCarFirst();
    else SetupOtherCar();
}

void VehicleSuspension::Start() {
    if (SceneManager::GetActiveScene().name() != "Play" || !IsOnlineMode() || !networkView || !networkView->isMine)
        return;
    // Sent from Start, after Awake has loaded the values; buffered so that players joining later
    // receive them too.
    networkView->RPC("SetSuspension", RpcTarget::OthersBuffered, CamberFront, CamberRear, TravelFront, TravelRear,
                     OffsetFront, OffsetRear);
}

void VehicleSuspension::SetupCarFirst() {
    // With no stored baseline the wheels stay where the model has them, and those positions become
    // the baseline, ready for a later SetSuspension.
    if (!Prefs().HasKey(Key(PrefKeys::SetupWheel, VehicleID))) {
        TakeBaseline(ReadBaseline(Wheels()));
        return;
    }
    SuspensionSetup s = SuspensionSetup::Load(VehicleID);
    CamberFront = s.CamberFront, CamberRear = s.CamberRear;
    TravelFront = s.TravelFront, TravelRear = s.TravelRear;
    OffsetFront = s.OffsetFront, OffsetRear = s.OffsetRear;
    TakeBaseline(WheelBaseline::Load(VehicleID));
    Apply();
}

// No wheel moves here. Without this baseline SetSuspension would work from zeros and pull the
// wheels toward their parent's origin.
void VehicleSuspension::SetupOtherCar() {
    if (Prefs().HasKey(Key(PrefKeys::SetupWheel, VehicleID))) TakeBaseline(WheelBaseline::Load(VehicleID));
    else TakeBaseline(ReadBaseline(Wheels()));
}

void VehicleSuspension::SetSuspension(float camberFront, float camberRear, float travelFront, float travelRear,
                                      float offsetFront, float offsetRear) {
    CamberFront = camberFront, CamberRear = camberRear;
    TravelFront = travelFront, TravelRear = travelRear;
    OffsetFront = offsetFront, OffsetRear = offsetRear;
    Apply();
}

void VehicleSuspension::Apply() {
    ApplySuspension(Wheels(), Baseline(),
                    {CamberFront, CamberRear, TravelFront, TravelRear, OffsetFront, OffsetRear});
    // The lamps follow the body down, relative to where they are.
    if (LampFront) LampFront->transform()->Translate({0, -TravelFront, 0});
    if (LampRear) LampRear->transform()->Translate({0, -TravelRear, 0});
}

void VehicleSuspension::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Bind("SetSuspension", this, &VehicleSuspension::SetSuspension);
}

}  // namespace kv
