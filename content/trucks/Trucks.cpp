#include "content/trucks/Trucks.h"

#include "content/trucks/TruckPhysics.h"
#include "game/flow/VehicleManager.h"
#include "game/vehicle/VehicleInput.h"
#include "game/online/VehicleNetwork.h"
#include "platform/multiplayer.h"
#include "platform/vehicle_physics.h"

namespace kv {

namespace {

// Template names carry the truck index after a six-character prefix.
GameObject* BuildFirstTruck() {
    auto* root = GameObject::Create("Truck_0");
    root->SetTag("Player");
    GameObject::Create("Body", root->transform())->transform()->SetLocalPosition({0, 1.4f, 0});
    auto* audio = GameObject::Create("Audio", root->transform());
    auto* online = GameObject::Create("Online", root->transform());
    GameObject::Create("NameTag", online->transform())->transform()->SetLocalPosition({0, 4.2f, 0});
    auto* probe = GameObject::Create("ReflectionProbe", root->transform());
    auto* driver = GameObject::Create("Driver", root->transform());
    driver->transform()->SetLocalPosition({-0.6f, 1.9f, 2.2f});

    auto* sound = root->AddComponent<VehicleAudio>();
    sound->Driver = driver;
    root->AddComponent<NetworkView>();
    AddTruckPhysics(root);
    root->AddComponent<VehicleInput>();
    root->AddComponent<VehicleNetwork>();
    auto* manager = root->AddComponent<VehicleManager>();
    manager->Audio = audio;
    manager->Online = online;
    manager->ReflectionProbe = probe;
    return root;
}

}  // namespace

void RegisterTrucks() { Resources::Add<Template>(kTruckFolder, "Truck_0", MakeTemplate("Truck_0", BuildFirstTruck)); }

std::vector<TemplatePtr> TruckTemplates() { return Resources::LoadAll<Template>(kTruckFolder); }

}  // namespace kv
