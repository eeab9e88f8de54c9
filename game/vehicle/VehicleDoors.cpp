/*
 * Fills the four single-door references by a search on object names and leaves the two double-door
 * leaves as they are.
 */
#include "game/vehicle/VehicleDoors.h"

namespace kv {

namespace {
Transform* PartOrDummy(const char* name) {
    GameObject* part = GameObject::Find(name);
    if (!part) part = GameObject::Find("Dummy");
    // Null when there is no "Dummy" either.
    return part ? part->transform() : nullptr;
}
}  // namespace

void VehicleDoors::Generate() {
    PintuKiri = PartOrDummy("Pintu_Kiri");
    PintuKanan = PartOrDummy("Pintu_Kanan");
    PintuAtas = PartOrDummy("Pintu_Mesin");
    PintuBawah = PartOrDummy("Pintu_Bagasi");
}

void VehicleDoors::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
