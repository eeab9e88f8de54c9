#include "content/scenes/PlayRoute.h"

#include "content/shapes/MeshShapes.h"
#include "game/navigation/CameraMinimap.h"
#include "game/navigation/GPSRoad.h"
#include "platform/physics.h"

#include <array>

namespace kv {

namespace {

// Keeps a layer for the minimap camera alone: the scene's cameras lose it when the band is
// built, a truck's own cameras (its mirrors) whenever the minimap starts following that truck.
class MinimapOnlyLayer : public Component {
public:
    int layer = -1;
    Ref<CameraMinimap> minimap;

    void HideFrom(const std::vector<Camera*>& cameras) const {
        for (Camera* camera : cameras)
            if (camera->gameObject() != minimap->gameObject()) camera->cullingMask &= ~(1 << layer);
    }

    void LateUpdate() override {
        GameObject* truck = minimap ? minimap->Player.get() : nullptr;
        if (truck == truck_.get()) return;
        truck_ = truck;
        if (truck) HideFrom(truck->GetComponentsInChildren<Camera>(true));
    }

private:
    Ref<GameObject> truck_;
};

}  // namespace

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

GameObject* BuildRoadNetwork() {
    GameObject* cameraObject = GameObject::Find("MinimapCamera", true);
    auto* minimap = cameraObject ? cameraObject->GetComponent<CameraMinimap>() : nullptr;
    const int layer = LayerMask::NameToLayer("Minimap");
    if (!minimap || layer < 0) {
        Log::Error("[PlayRoute] No minimap camera or no layer \"Minimap\"; the road network is not drawn");
        return nullptr;
    }
    auto* road = GameObject::Create("GPSRoad");
    road->SetLayer(layer);
    road->AddComponent<MeshFilter>();
    auto* renderer = road->AddComponent<MeshRenderer>();
    renderer->shadowCastingMode = ShadowCastingMode::Off;  // shadows ignore the cameras' layers
    renderer->receiveShadows = false;
    auto* band = road->AddComponent<GPSRoad>();
    band->roadMaterial = MakeMaterial("GPSRoad", {0.78f, 0.80f, 0.84f, 1}, ShaderKind::Unlit);
    band->yOffset = 0.25f + 0.1f;  // on the road surface, under the route's ribbon
    auto* guard = road->AddComponent<MinimapOnlyLayer>();
    guard->layer = layer;
    guard->minimap = minimap;
    guard->HideFrom(FindObjectsOfType<Camera>(true));
    minimap->GetComponent<Camera>()->cullingMask |= 1 << layer;
    return road;
}

}  // namespace kv
