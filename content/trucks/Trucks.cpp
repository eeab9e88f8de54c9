#include "content/trucks/Trucks.h"

#include "content/audio/EngineClips.h"
#include "content/trucks/TruckDriver.h"
#include "content/trucks/TruckHorns.h"
#include "content/trucks/TruckLamps.h"
#include "content/trucks/TruckLivery.h"
#include "content/trucks/TruckCustomisation.h"
#include "content/trucks/TruckModel.h"
#include "content/trucks/TruckNames.h"
#include "content/trucks/TruckPhysics.h"
#include "game/flow/VehicleManager.h"
#include "game/online/VehicleNetwork.h"
#include "game/traffic/PlayerCulling.h"
#include "game/vehicle/EngineSound.h"
#include "game/vehicle/VehicleDoors.h"
#include "game/vehicle/VehicleGenerator.h"
#include "game/vehicle/VehicleInput.h"
#include "game/vehicle/TruckRecovery.h"
#include "game/vehicle/VehicleSuspension.h"
#include "game/vehicle/VehicleView.h"
#include "game/vehicle/VehicleWiper.h"
#include "platform/multiplayer.h"
#include "platform/physics.h"
#include "platform/vehicle_physics.h"

#include <array>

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

struct TruckEntry {
    const char* name;
    TruckStyle style;
};

// In truck-index order; the names carry the index after their six-character prefix.
const std::array<TruckEntry, 4> kTrucks = {{
    {"Truck_0", {{0.80f, 0.16f, 0.12f, 1}, {0.90f, 0.90f, 0.90f, 1}, CabShape::Flat, CargoShape::Box, true}},
    {"Truck_1", {{0.14f, 0.30f, 0.70f, 1}, {0.80f, 0.80f, 0.82f, 1}, CabShape::Sloped, CargoShape::Tank, true, /*eyes=*/true}},
    {"Truck_2", {{0.95f, 0.72f, 0.10f, 1}, {0.62f, 0.50f, 0.32f, 1}, CabShape::Bonnet, CargoShape::Tipper, false}},
    {"Truck_3", {{0.16f, 0.55f, 0.30f, 1}, {0.55f, 0.35f, 0.20f, 1}, CabShape::Flat, CargoShape::Flatbed, false}},
}};

// The authoring steps, run on the fresh model while the template is built: the staging scene
// holds only this truck, so their look-ups by name find its own parts.
void Assemble(GameObject* root, const TruckParts& parts, GameObject* driver) {
    // The truck's outline: only measured (the wiper sits on its front face), never collides.
    auto* outline = root->AddComponent<BoxCollider>();
    outline->SetCenter({0, 2.1f, (parts.front + parts.rear) * 0.5f});
    outline->SetSize({2.5f, 2.4f, parts.front - parts.rear});
    outline->SetEnabled(false);

    auto* generator = root->AddComponent<VehicleGenerator>();
    generator->PlayerModel = parts.model;
    generator->ReparentCallipers(parts.model);
    generator->UpdateShadowSettings(parts.model);

    auto* doors = root->AddComponent<VehicleDoors>();
    doors->Generate();
    doors->PintuDouble1 = parts.dummy->transform();  // no double doors on these models
    doors->PintuDouble2 = parts.dummy->transform();

    auto* view = root->AddComponent<VehicleView>();
    view->Generate();
    if (view->Spion) view->Spion->SetActive(false);  // the look-up sees active parts only; shown in the cab view
    view->Driver = driver;
    view->centerView = parts.centerView->transform();
    // The chase view from far and high enough that the whole truck, wheels too, is in the picture.
    view->viewDistance = 13.0f;
    view->viewHeight = 4.5f;

    root->AddComponent<VehicleWiper>()->Generate();

    auto* suspension = root->AddComponent<VehicleSuspension>();
    suspension->Generate();
    suspension->LampFront = parts.lampFront;
    suspension->LampRear = parts.lampRear;

    AddTruckLamps(root, parts);
    AddTruckCustomisation(root);
    AddTruckLivery(root);

    // Last: the look-ups above see active objects only, and this hides every mod variant (the
    // roof strobes among them), so a step that must find one goes before it.
    generator->HandleMods(parts.model);
}

GameObject* BuildTruck(const TruckEntry& entry, int index) {
    auto* root = GameObject::Create(entry.name);
    root->SetTag("Player");
    auto* audio = GameObject::Create("Audio", root->transform());
    AddEngineSound(audio);
    auto* online = GameObject::Create("Online", root->transform());
    auto* probe = GameObject::Create("ReflectionProbe", root->transform());
    auto* driver = GameObject::Create("Driver", root->transform());
    driver->transform()->SetLocalPosition({-0.6f, 1.9f, 2.2f});

    auto* sound = root->AddComponent<VehicleAudio>();
    sound->engineSource = audio->GetComponent<AudioSource>();
    sound->Driver = driver;
    root->AddComponent<NetworkView>();
    AddTruckHorns(root);
    root->AddComponent<PlayerCulling>();
    AddTruckPhysics(root, entry.style.tandem);
    root->AddComponent<VehicleInput>();
    root->AddComponent<TruckRecovery>()->Driver = driver;
    root->AddComponent<VehicleNetwork>();
    auto* manager = root->AddComponent<VehicleManager>();
    manager->Audio = audio;
    manager->Online = online;
    manager->ReflectionProbe = probe;

    Assemble(root, BuildTruckModel(root, index, entry.style), driver);
    AddTruckNames(root);
    AddTruckDriver(root);
    return root;
}

}  // namespace

void RegisterTrucks() {
    for (std::size_t i = 0; i < kTrucks.size(); ++i) {
        const TruckEntry& entry = kTrucks[i];
        int index = static_cast<int>(i);
        Resources::Add<Template>(kTruckFolder, entry.name,
                                 MakeTemplate(entry.name, [&entry, index] { return BuildTruck(entry, index); }));
    }
}

std::vector<TemplatePtr> TruckTemplates() { return Resources::LoadAll<Template>(kTruckFolder); }

}  // namespace kv
