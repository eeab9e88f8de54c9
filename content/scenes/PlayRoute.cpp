#include "content/scenes/PlayRoute.h"

#include "content/shapes/MeshShapes.h"

#include <array>

namespace kv {

std::shared_ptr<Material> RouteMaterial() {
    // u runs across the band: white edges, blue between.
    auto texture = std::make_shared<Texture2D>(8, 1);
    for (int x = 0; x < 8; ++x)
        texture->SetPixel(x, 0, x == 0 || x == 7 ? Color{1, 1, 1, 1} : Color{0.08f, 0.5f, 1.0f, 1});
    texture->Apply();
    auto material = std::make_shared<Material>(ShaderKind::Unlit, "GPSRoute");
    material->SetMainTexture(std::move(texture));
    return material;
}

TemplatePtr RouteArrow() {
    return MakeTemplate("RouteArrow", [] {
        // The outline in the z-y plane, extruded 0.08 m along x, then laid flat (y becomes x)
        // into the mesh itself: one object per arrow, as a route may carry thousands.
        const std::array<Vector2, 3> head{Vector2{-1.2f, 0.0f}, Vector2{0.8f, 0.9f}, Vector2{0.8f, -0.9f}};
        MeshKit kit(1);
        kit.Add(0, CreateExtrusion(head, 0.08f), Vector3::zero, Vector3::one, {0, 0, 90});
        auto* arrow = GameObject::Create("RouteArrow");
        arrow->AddComponent<MeshFilter>()->SetSharedMesh(kit.Bake("RouteArrow"));
        arrow->AddComponent<MeshRenderer>()->SetSharedMaterial(MakeMaterial("RouteArrow", {1, 1, 1, 1}, ShaderKind::Unlit));
        return arrow;
    });
}

}  // namespace kv
