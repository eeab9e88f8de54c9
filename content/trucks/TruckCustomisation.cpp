#include "content/trucks/TruckCustomisation.h"

#include "content/shapes/MeshShapes.h"
#include "game/customisation/VehicleMod.h"
#include "game/vehicle/MudController.h"
#include "game/vehicle/VehicleMud.h"
#include "platform/rendering.h"

namespace kv {

namespace {

ParticleSystem* AddSpray(GameObject* root, const char* wheel) {
    Transform* at = root->transform()->Find(std::string("Wheel") + wheel + "_Colliders");
    auto* go = GameObject::Create(std::string("Mud") + wheel, at ? at : root->transform());
    go->transform()->SetLocalPosition({0, -0.5f, -0.4f});
    go->transform()->SetLocalEulerAngles({-60, 0, 0});  // up and back, off the tyre
    auto* spray = go->AddComponent<ParticleSystem>();
    spray->playOnAwake = false;
    spray->emissionRate = 60.0f;
    spray->startLifetime = 0.8f;
    spray->startSpeed = 5.0f;
    spray->startSize = 0.35f;
    spray->coneAngle = 35.0f;  // wide enough to fly clear of the body's sides
    spray->startColor = {0.20f, 0.14f, 0.07f, 0.95f};  // wet, darker than the ground it comes from
    // Covering, not glowing: mud darkens what it flies in front of.
    spray->material = MakeMaterial("MudSpray", spray->startColor, ShaderKind::Transparent);
    return spray;
}

}  // namespace

void AddTruckCustomisation(GameObject* root) {
    root->AddComponent<VehicleMod>()->Generate();

    auto* mud = root->AddComponent<MudController>();
    if (Transform* body = root->transform()->Find("Model/Body")) mud->vehicleRenderer = body->gameObject()->GetComponent<Renderer>();

    auto* spray = root->AddComponent<VehicleMud>();
    spray->MudFL = AddSpray(root, "FL");
    spray->MudFR = AddSpray(root, "FR");
    spray->MudRL = AddSpray(root, "RL");
    spray->MudRR = AddSpray(root, "RR");
}

}  // namespace kv
