#include "content/trucks/TruckLamps.h"

#include "game/lights/RetingKanan.h"
#include "game/lights/RetingKiri.h"
#include "game/lights/StroboAtas.h"
#include "game/lights/StroboDepan.h"
#include "game/lights/StroboPolisi.h"
#include "game/lights/VehicleLamp.h"
#include "game/lights/VehicleStrobo.h"
#include "platform/audio.h"

#include <initializer_list>
#include <string>

namespace kv {

namespace {

AudioClipPtr Clip(const char* path) {
    auto clip = Resources::Load<AudioClip>(path);
    if (!clip) Log::Warning("[TruckLamps] No sound at {}", path);
    return clip;
}

AudioSource* LampSounds(GameObject* root) {
    auto* source = root->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->spatialBlend = 1.0f;
    source->minDistance = 3.0f;
    if (auto mixer = AudioMixer::Find("MasterMixer")) source->SetOutput(mixer, mixer->FindGroup("FX"));
    return source;
}

// Two beams from the head lamps, a little below level so that they light the road ahead.
GameObject* HeadLampBeams(const TruckParts& parts) {
    auto* flare = GameObject::Create("LampFlare", parts.lampFront->transform());
    for (float side : {-1.0f, 1.0f}) {
        auto* beam = GameObject::Create(side < 0 ? "BeamLeft" : "BeamRight", flare->transform());
        beam->transform()->SetLocalPosition({side * 0.8f, 1.35f, parts.front + 0.1f});
        beam->transform()->SetLocalEulerAngles({7.0f, side * 4.0f, 0.0f});
        auto* light = beam->AddComponent<Light>();
        light->type = LightType::Spot;
        light->color = {1.0f, 0.93f, 0.78f, 1.0f};
        light->intensity = 5.0f;
        light->range = 45.0f;
        light->spotAngle = 60.0f;
    }
    flare->SetActive(false);
    return flare;
}

// The strobe variants are lamps only: one unlit copy of their lamp material for every slot, so
// the flipbook shows at full brightness by day and by night.
const char* const kStrobeCategories[] = {"Strobo1", "Strobo2", "Strobo3"};
constexpr int kStrobeVariants = 3;

void UnlitStrobes() {
    std::shared_ptr<Material> unlit;
    for (const char* category : kStrobeCategories)
        for (int i = 0; i < kStrobeVariants; ++i) {
            GameObject* go = GameObject::Find(std::string(category) + "_" + std::to_string(i));
            auto* renderer = go ? go->GetComponent<Renderer>() : nullptr;
            if (!renderer || renderer->sharedMaterials().empty()) continue;
            if (!unlit) {
                unlit = std::make_shared<Material>(*renderer->sharedMaterials().back());
                unlit->shader = ShaderKind::Unlit;
            }
            renderer->SetSharedMaterials({unlit});
        }
}

// The authoring step fits the first variant of each strobe category; the others are the
// roof's second strobe set, the grille's front strobe, two police strobes (roof and grille, one
// material between them, so they change colour together) and the rear arrow boards.
template <class T>
void Fit(const char* name) {
    GameObject* go = GameObject::Find(name);
    if (!go || go->GetComponent<T>()) return;
    go->AddComponent<T>();
    go->SetLayer(VehicleLamp::kLampLayer);
}

void PoliceMaterial(std::initializer_list<const char*> names) {
    auto police = std::make_shared<Material>(ShaderKind::Unlit, "StroboPolisi");
    for (const char* name : names)
        if (GameObject* go = GameObject::Find(name))
            if (auto* renderer = go->GetComponent<Renderer>(); renderer && !renderer->sharedMaterials().empty()) {
                police->SetMainTexture(renderer->sharedMaterials().front()->mainTexture());
                renderer->SetSharedMaterials({police});
            }
}

void OtherStrobeVariants() {
    PoliceMaterial({"Strobo1_2", "Strobo2_2"});
    Fit<StroboAtas>("Strobo1_1");
    Fit<StroboPolisi>("Strobo1_2");
    Fit<StroboDepan>("Strobo2_1");
    Fit<StroboPolisi>("Strobo2_2");
    Fit<RetingKiri>("Strobo3_1");
    Fit<RetingKanan>("Strobo3_2");
}

}  // namespace

void AddTruckLamps(GameObject* root, const TruckParts& parts) {
    auto* lamp = root->AddComponent<VehicleLamp>();
    lamp->audioSource = LampSounds(root);
    lamp->hornClip = Clip("Sounds/Horn");
    lamp->brakeClip = Clip("Sounds/Brake");
    lamp->signalClip = Clip("Sounds/TurnSignal");
    lamp->reverseClip = Clip("Sounds/ReverseBeep");
    lamp->Generate();
    lamp->LampFlare = HeadLampBeams(parts);

    UnlitStrobes();
    root->AddComponent<VehicleStrobo>()->Generate();
    OtherStrobeVariants();
}

}  // namespace kv
