/*
 * Finds a truck's strobe objects by name and equips them to flash. Generate fills the fields
 * first, then passes each to Fit, which skips an object that is missing or already has the
 * component, and otherwise adds it and sets the layer.
 */
#include "game/lights/VehicleStrobo.h"

#include "game/lights/StroboAtas.h"
#include "game/lights/StroboBelakang.h"
#include "game/lights/StroboRotator.h"
#include "game/lights/VehicleLamp.h"

namespace kv {

namespace {

template <class T>
void Fit(const Ref<GameObject>& go) {
    if (!go || go->GetComponent<T>()) return;  // one that has it keeps its layer too
    go->AddComponent<T>();
    go->SetLayer(VehicleLamp::kLampLayer);
}

}  // namespace

void VehicleStrobo::Generate() {
    Strobo1_0 = GameObject::Find("Strobo1_0");
    Strobo2_0 = GameObject::Find("Strobo2_0");
    Strobo3_0 = GameObject::Find("Strobo3_0");
    StroboAtas1_0 = GameObject::Find("StroboAtas1_0");
    StroboAtas2_0 = GameObject::Find("StroboAtas2_0");
    StroboAtas3_0 = GameObject::Find("StroboAtas3_0");
    StroboBelakang_0 = GameObject::Find("StroboBelakang_0");
    StroboRotator = GameObject::Find("StroboRotator");
    // The kv:: is needed: inside this class the plain name StroboRotator means the field, not the
    // component type.
    Fit<kv::StroboRotator>(StroboRotator);
    for (const auto* go : {&Strobo1_0, &Strobo2_0, &Strobo3_0, &StroboAtas1_0, &StroboAtas2_0, &StroboAtas3_0})
        Fit<StroboAtas>(*go);
    Fit<StroboBelakang>(StroboBelakang_0);
}

void VehicleStrobo::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
