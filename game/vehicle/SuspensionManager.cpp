/*
 * Ties the sliders to the wheels and to the saved set-up of the truck whose number is in the
 * preferences. Opening the panel takes the wheels from the truck, settles their baseline and then
 * fills the sliders, without moving a wheel itself. After that each slider change updates the
 * fields, applies the whole set-up again from the baseline and saves the values of that handler.
 * VehicleID picks the preference keys, so it must be read before anything is loaded or stored.
 */
#include "game/vehicle/SuspensionManager.h"

#include "game/common/PrefKeys.h"
#include "platform/prefs.h"

namespace kv {

namespace {
float Value(const Ref<Slider>& s, float fallback) { return s ? s->value() : fallback; }
// Silent, because a notified changeFront or changeRear reads both of its sliders: setting travel
// would overwrite the offset just loaded with the one its slider still shows, and save it.
void Put(const Ref<Slider>& s, float v) {
    if (s) s->SetValueWithoutNotify(v);
}
}  // namespace

void SuspensionManager::OnEnable() { Open(); }

void SuspensionManager::Open() {
    VehicleID = Prefs().GetInt(PrefKeys::VehicleID);
    vehicleSuspension = Player ? Player->GetComponent<VehicleSuspension>() : nullptr;
    if (vehicleSuspension) {
        WheelFL = vehicleSuspension->WheelFL;
        WheelFR = vehicleSuspension->WheelFR;
        WheelRL = vehicleSuspension->WheelRL;
        WheelRR = vehicleSuspension->WheelRR;
        WheelRL2 = vehicleSuspension->WheelRL2;
        WheelRR2 = vehicleSuspension->WheelRR2;
    }
    // This order matters: the first call makes sure the SetupWheel key exists, and the second
    // loads nothing without it.
    SetupWheelFirst();
    SetSliderValue();
}

void SuspensionManager::Start() {
    // A second pass would add each listener again, and one slider move would apply and save twice.
    if (wired_) return;
    wired_ = true;
    using Op = void (SuspensionManager::*)(float);
    // Travel and offset of one axle share a handler, which reads both sliders itself.
    const std::pair<Slider*, Op> wiring[] = {{camberFrontSlider.get(), &SuspensionManager::changeCamberFront},
                                             {camberRearSlider.get(), &SuspensionManager::changeCamberRear},
                                             {travelFrontSlider.get(), &SuspensionManager::changeFront},
                                             {offsetFrontSlider.get(), &SuspensionManager::changeFront},
                                             {travelRearSlider.get(), &SuspensionManager::changeRear},
                                             {offsetRearSlider.get(), &SuspensionManager::changeRear}};
    for (auto [slider, op] : wiring)
        if (slider)
            slider->onValueChanged.AddListener([self = Ref<SuspensionManager>(this), op](float v) {
                if (self) (self.get()->*op)(v);
            });
}

// The baseline is read and applied by position in this array, so the order must stay the same for
// both.
std::array<GameObject*, 6> SuspensionManager::Wheels() const {
    return {WheelFL.get(), WheelFR.get(), WheelRL.get(), WheelRR.get(), WheelRL2.get(), WheelRR2.get()};
}

void SuspensionManager::SetupWheelFirst() {
    std::string key = PrefKeys::Indexed(PrefKeys::SetupWheel, VehicleID);
    if (Prefs().GetInt(key) != PrefKeys::kUnlocked) {
        Prefs().SetInt(key, PrefKeys::kUnlocked);
        // Read from the wheels as they stand, so this must come before any set-up has moved them.
        // Later openings load the stored copy, or an earlier change would become part of the
        // baseline.
        baseline = ReadBaseline(Wheels());
        baseline.Store(VehicleID);
    } else {
        baseline = WheelBaseline::Load(VehicleID);
    }
}

void SuspensionManager::SetSliderValue() {
    if (!Prefs().HasKey(PrefKeys::Indexed(PrefKeys::SetupWheel, VehicleID))) return;
    SuspensionSetup s = SuspensionSetup::Load(VehicleID);
    CamberFront = s.CamberFront, CamberRear = s.CamberRear;
    TravelFront = s.TravelFront, TravelRear = s.TravelRear;
    OffsetFront = s.OffsetFront, OffsetRear = s.OffsetRear;
    Put(camberFrontSlider, CamberFront);
    Put(camberRearSlider, CamberRear);
    Put(travelFrontSlider, TravelFront);
    Put(travelRearSlider, TravelRear);
    Put(offsetFrontSlider, OffsetFront);
    Put(offsetRearSlider, OffsetRear);
}

// Passes all six values each time, in the order camber, travel, offset, front before rear.
void SuspensionManager::ApplyToWheels() {
    ApplySuspension(Wheels(), baseline, {CamberFront, CamberRear, TravelFront, TravelRear, OffsetFront, OffsetRear});
}

void SuspensionManager::changeCamberFront(float value) {
    CamberFront = value;
    ApplyToWheels();
    Prefs().SetFloat(PrefKeys::Indexed(PrefKeys::CamberFront, VehicleID), CamberFront);
}

void SuspensionManager::changeCamberRear(float value) {
    CamberRear = value;
    ApplyToWheels();
    Prefs().SetFloat(PrefKeys::Indexed(PrefKeys::CamberRear, VehicleID), CamberRear);
}

// The argument is ignored because it may come from either slider; a missing slider leaves its
// field as it was.
void SuspensionManager::changeFront(float) {
    TravelFront = Value(travelFrontSlider, TravelFront);
    OffsetFront = Value(offsetFrontSlider, OffsetFront);
    ApplyToWheels();
    Prefs().SetFloat(PrefKeys::Indexed(PrefKeys::TravelFront, VehicleID), TravelFront);
    Prefs().SetFloat(PrefKeys::Indexed(PrefKeys::OffsetFront, VehicleID), OffsetFront);
}

void SuspensionManager::changeRear(float) {
    TravelRear = Value(travelRearSlider, TravelRear);
    OffsetRear = Value(offsetRearSlider, OffsetRear);
    ApplyToWheels();
    Prefs().SetFloat(PrefKeys::Indexed(PrefKeys::TravelRear, VehicleID), TravelRear);
    Prefs().SetFloat(PrefKeys::Indexed(PrefKeys::OffsetRear, VehicleID), OffsetRear);
}

void SuspensionManager::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Bind("changeCamberFront", this, &SuspensionManager::changeCamberFront);
    in.Bind("changeCamberRear", this, &SuspensionManager::changeCamberRear);
    in.Bind("changeFront", this, &SuspensionManager::changeFront);
    in.Bind("changeRear", this, &SuspensionManager::changeRear);
}

}  // namespace kv
