/*
 * Fills four of the six door references by object name and leaves the two double-door leaves
 * alone.
 */
#include "game/vehicle/VehicleDoors.h"

namespace kv {

namespace {
Transform* PartOrDummy(const char* name) {
    GameObject* part = GameObject::Find(name);
    // Several missing doors can end up sharing the one "Dummy" transform; the result is null when
    // that is absent too.
    if (!part) part = GameObject::Find("Dummy");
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
    in.Field("PintuKiri", PintuKiri);
    in.Field("PintuDouble1", PintuDouble1);
    in.Field("PintuDouble2", PintuDouble2);
    in.Field("PintuKanan", PintuKanan);
    in.Field("PintuAtas", PintuAtas);
    in.Field("PintuBawah", PintuBawah);
}

}  // namespace kv
