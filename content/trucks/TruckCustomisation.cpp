/*
 * Gives a truck its mod parts, the dirt on its body and a mud spray at each wheel. The truck's
 * model and wheel colliders must exist first, because the parts are found by name; a missing body
 * leaves the renderer unset, with no error.
 */
#include "content/trucks/TruckCustomisation.h"

#include "content/shapes/MeshShapes.h"
#include "game/customisation/VehicleMod.h"
#include "game/vehicle/MudController.h"
#include "game/vehicle/VehicleMud.h"
#include "platform/rendering.h"

namespace kv {

namespace {

// Hangs the spray on the wheel's collider object, such as "WheelFL_Colliders", or on the root if
// that is not found. At 40 particles a second living 0.8 s, about 32 are in the air at once.
ParticleSystem* AddSpray(GameObject* root, const char* wheel) {
    Transform* at = root->transform()->Find(std::string("Wheel") + wheel + "_Colliders");
    auto* go = GameObject::Create(std::string("Mud") + wheel, at ? at : root->transform());
    go->transform()->SetLocalPosition({0, -0.5f, -0.4f});
    go->transform()->SetLocalEulerAngles({-60, 0, 0});  // up and back, off the tyre
    auto* spray = go->AddComponent<ParticleSystem>();
    spray->playOnAwake = false;
    spray->emissionRate = 40.0f;
    spray->startLifetime = 0.8f;
    spray->startSpeed = 4.0f;
    spray->startSize = 0.25f;
    spray->coneAngle = 25.0f;
    spray->startColor = {0.30f, 0.22f, 0.12f, 1.0f};
    spray->material = MakeMaterial("MudSpray", spray->startColor, ShaderKind::Particles);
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
