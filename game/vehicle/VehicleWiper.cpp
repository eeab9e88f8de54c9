/*
 * Collects the wiper parts by name in the authoring step and switches the sound object off on
 * Awake.
 */
#include "game/vehicle/VehicleWiper.h"

#include "platform/physics.h"

namespace kv {

void VehicleWiper::Generate() {
    if (GameObject* wiper = GameObject::Find("Wiper")) {
        Wiper = wiper;
        if (auto* box = GetComponent<BoxCollider>()) {
            // The box centre plus half its depth is the front face: centre z 0.5 and depth 6 give
            // 3.5.
            float z = box->bounds().center.z + box->size().z * 0.5f;
            wiper->transform()->SetPosition({0.0f, 1.0f, z});
        } else {
            // Without the box there is no front face to measure: the model's place stands.
            Log::Warning("[VehicleWiper] '{}' has no box collider; 'Wiper' stays where the model has it",
                         gameObject()->name());
        }
    }
    // A part that is not found keeps the reference it had.
    if (GameObject* left = GameObject::Find("wiper-kiri")) WiperKiri = left;
    if (GameObject* right = GameObject::Find("wiper-kanan")) WiperKanan = right;
    if (GameObject* sound = GameObject::Find("wiper_Suara")) SuaraWiper = sound;
}

void VehicleWiper::Awake() {
    if (SuaraWiper) SuaraWiper->SetActive(false);
}

void VehicleWiper::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
