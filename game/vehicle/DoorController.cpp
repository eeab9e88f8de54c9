/*
 * Turns button presses into swinging doors. A press only flips a group's wish and plays the click;
 * Update compares the wish with the group's closed flag, moves the target rotations once when a
 * change is due, and eases the doors toward them. Start has to take the doors from the tagged
 * truck first, as Update swings nothing without them.
 */
#include "game/vehicle/DoorController.h"

#include "game/settings/SoundManager.h"
#include "game/vehicle/VehicleDoors.h"
#include "platform/input.h"

namespace kv {

std::vector<DoorController::Group>& DoorController::Groups() {
    if (!groups_.empty()) return groups_;
    // Each angle is the turn from shut to open about the given axis; closing applies its negative,
    // so one entry serves both ways.
    groups_ = {
        {&rotateKiri, &kiri,
         {{&PintuKiri, &Rotasi_Pintu_Kiri, Vector3::up, 75.0f},
          {&PintuDouble1, &Rotasi_Pintu_Double1, Vector3::up, -75.0f},
          {&PintuDouble2, &Rotasi_Pintu_Double2, Vector3::up, 165.0f}}},
        {&rotateKanan, &kanan, {{&PintuKanan, &Rotasi_Pintu_Kanan, Vector3::up, -75.0f}}},
        {&rotateAtas, &atas, {{&PintuAtas, &Rotasi_Pintu_Atas, Vector3::left, -75.0f}}},
        {&rotateBawah, &bawah, {{&PintuBawah, &Rotasi_Pintu_Bawah, Vector3::left, 60.0f}}},
    };
    return groups_;
}

void DoorController::Start() {
    player = GameObject::FindWithTag("Player");
    vehicleDoors = player ? player->GetComponent<VehicleDoors>() : nullptr;
    if (!vehicleDoors) {
        Log::Info("[DoorController] No truck with doors tagged \"Player\"; the door buttons only click");
        return;
    }
    PintuKiri = vehicleDoors->PintuKiri;
    PintuDouble1 = vehicleDoors->PintuDouble1;
    PintuDouble2 = vehicleDoors->PintuDouble2;
    PintuKanan = vehicleDoors->PintuKanan;
    PintuAtas = vehicleDoors->PintuAtas;
    PintuBawah = vehicleDoors->PintuBawah;
    // The pose found here counts as shut, so the targets start on it and the doors rest until the
    // first wish.
    for (Group& group : Groups())
        for (Door& door : group.doors)
            if (*door.part) *door.target = (*door.part)->localRotation();
}

void DoorController::Update() {
    if (vehicleDoors) {
        // At 60 frames a second this is 2/60, about 0.033 of the remaining turn. The clamp keeps a
        // frame longer than half a second from swinging past the target.
        const float step = Mathf::Clamp01(kSwingRate * Time::deltaTime());
        for (Group& group : Groups()) {
            // True for one frame per change, because the closed flag follows below. The left
            // door's target goes from 0 to 75 degrees once; without the flag it would gain 75 more
            // every frame.
            const bool open = *group.wish && *group.closed, close = !*group.wish && !*group.closed;
            for (Door& door : group.doors) {
                if (open) *door.target = *door.target * Quaternion::AngleAxis(door.openingAngle, door.axis);
                if (close) *door.target = *door.target * Quaternion::AngleAxis(-door.openingAngle, door.axis);
                if (*door.part) (*door.part)->SetLocalRotation(Quaternion::Lerp((*door.part)->localRotation(), *door.target, step));
            }
            if (open) *group.closed = false;
            if (close) *group.closed = true;
        }
    }
    // Read after the swing, so a key takes effect in the next Update, and outside the test above,
    // so it clicks without a truck too.
    if (Input::GetKeyDown(KeyCode::Alpha1)) BukaPintuKiri();
    if (Input::GetKeyDown(KeyCode::Alpha2)) BukaPintuKanan();
    if (Input::GetKeyDown(KeyCode::Alpha3)) BukaPintuAtas();
}

// Two presses between Updates cancel out: the wish is back where it was and the targets stay.
void DoorController::BukaPintuKiri() {
    rotateKiri = !rotateKiri;
    SoundManager::playClick();
}

void DoorController::BukaPintuKanan() {
    rotateKanan = !rotateKanan;
    SoundManager::playClick();
}

void DoorController::BukaPintuAtas() {
    rotateAtas = !rotateAtas;
    SoundManager::playClick();
}

void DoorController::BukaPintuBawah() {
    rotateBawah = !rotateBawah;
    SoundManager::playClick();
}

void DoorController::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Bind("BukaPintuKiri", this, &DoorController::BukaPintuKiri);
    in.Bind("BukaPintuKanan", this, &DoorController::BukaPintuKanan);
    in.Bind("BukaPintuAtas", this, &DoorController::BukaPintuAtas);
    in.Bind("BukaPintuBawah", this, &DoorController::BukaPintuBawah);
}

}  // namespace kv
