#include "content/trucks/Trucks.h"

#include "content/audio/EngineClips.h"
#include "content/trucks/TruckLook.h"
#include "content/trucks/TruckPhysics.h"
#include "game/flow/VehicleManager.h"
#include "game/vehicle/EngineSound.h"
#include "game/vehicle/VehicleInput.h"
#include "game/online/VehicleNetwork.h"
#include "platform/multiplayer.h"
#include "platform/vehicle_physics.h"

namespace kv {

namespace {

// The engine loop lives on the truck's extra-sounds object, which the menu's display truck keeps off.
void AddEngineSound(GameObject* audio) {
    auto* source = audio->AddComponent<AudioSource>();
    source->clip = EngineLoopExterior();
    source->loop = true;
    source->spatialBlend = 1.0f;
    if (auto mixer = AudioMixer::Find("MasterMixer")) source->SetOutput(mixer, mixer->FindGroup("FX"));
    auto* engineSound = audio->AddComponent<EngineSound>();
    engineSound->audioClipExt = source->clip;
    engineSound->audioClipInt = EngineLoopInterior();
}

// Template names carry the truck index after a six-character prefix.
GameObject* BuildTruck(const std::string& name) {
    auto* root = GameObject::Create(name);
    root->SetTag("Player");
    auto* body = GameObject::Create("Body", root->transform());
    body->transform()->SetLocalPosition({0, 1.4f, 0});
    AddTruckBodyLook(body, {0.80f, 0.16f, 0.12f, 1.0f});
    auto* audio = GameObject::Create("Audio", root->transform());
    AddEngineSound(audio);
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

void RegisterTrucks() {
    // Truck_1 stands in for the second truck of the world's templates until they arrive.
    for (std::string name : {"Truck_0", "Truck_1"})
        Resources::Add<Template>(kTruckFolder, name, MakeTemplate(name, [name] { return BuildTruck(name); }));
}

std::vector<TemplatePtr> TruckTemplates() { return Resources::LoadAll<Template>(kTruckFolder); }

}  // namespace kv
