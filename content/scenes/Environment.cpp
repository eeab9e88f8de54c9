/*
 * Lights the scene being built with a soft-shadowed sun and a bluish ambient colour, then adds a
 * flat green ground with a collider under it if the caller asks for one.
 */
#include "content/scenes/Environment.h"

#include "platform/physics.h"

namespace kv {

void BuildEnvironment(bool withGround) {
    auto* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({50.0f, -30.0f, 0.0f});
    auto* light = sun->AddComponent<Light>();
    light->type = LightType::Directional;
    light->color = {1.0f, 0.96f, 0.88f, 1.0f};
    light->intensity = 1.0f;
    light->shadows = LightShadows::Soft;
    RenderSettings::SetAmbientLight({0.45f, 0.50f, 0.58f, 1.0f});

    // The light is already set here, so a scene with a ground of its own still gets it.
    if (!withGround) return;
    auto* ground = GameObject::Create("Ground");
    ground->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreatePlane(400.0f, 80.0f));
    auto grass = std::make_shared<Material>(ShaderKind::Standard, "Ground");
    grass->SetColor({0.36f, 0.52f, 0.30f, 1.0f});
    auto* renderer = ground->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(std::move(grass));
    renderer->shadowCastingMode = ShadowCastingMode::Off;
    // Solid, so that a display truck stands on it instead of falling for ever.
    auto* floor = ground->AddComponent<BoxCollider>();
    // The box is 1 high and centred at -0.5, so it spans -1 to 0 and its top lies at the object's
    // origin height.
    floor->SetSize({400.0f, 1.0f, 400.0f});
    floor->SetCenter({0.0f, -0.5f, 0.0f});
    ground->SetLayer(LayerMask::NameToLayer("Road"));
}

}  // namespace kv
