#include "content/world/Crossroads.h"

#include "content/shapes/MeshShapes.h"
#include "game/traffic/Perempatan.h"
#include "platform/physics.h"

#include <string>

namespace kv {

namespace {

constexpr float kStopLine = 7.0f;    // m from the junction's centre to where an approach stops
constexpr float kLaneOffset = 2.5f;  // m from the road's centre line to the lane (left-hand traffic)
constexpr float kPostCorner = 8.0f;  // m, the posts stand at the corners

// What a red lamp holds for the traffic: a marker across its approach lane, shaped and tagged as
// a car standing there, that the cars' stop sensor sees and everything else passes through.
void AddStopLine(GameObject* lamp, Transform* junction, float approachYaw) {
    auto* line = GameObject::Create("StopLine", lamp->transform());
    line->SetTag("Car");
    // The player's layer: seen by the cars' sensors but not by the lanes' spawn-space test.
    line->SetLayer(LayerMask::NameToLayer("Player"));
    const Quaternion heading = junction->rotation() * Quaternion::Euler(0, approachYaw, 0);
    line->transform()->SetPositionAndRotation(
        junction->TransformPoint(Quaternion::Euler(0, approachYaw, 0) * Vector3{-kLaneOffset, 1.8f, -kStopLine}), heading);
    auto* box = line->AddComponent<BoxCollider>();
    box->SetSize({2.0f, 1.2f, 0.5f});
    box->SetSolid(false);
}

}  // namespace

GameObject* BuildCrossroads(const MapCrossroads& c, Transform* parent, const CrossroadsPaint& paint) {
    auto* go = GameObject::Create("Perempatan_" + c.id, parent);
    go->transform()->SetPositionAndRotation(c.pose.position, Quaternion::Euler(0, c.pose.yaw, 0));
    auto* signals = go->AddComponent<Perempatan>();
    Ref<GameObject>* reds[] = {&signals->Merah1, &signals->Merah2, &signals->Merah3, &signals->Merah4};
    Ref<GameObject>* greens[] = {&signals->Hijau1, &signals->Hijau2, &signals->Hijau3, &signals->Hijau4};
    auto housing = std::make_shared<Material>(ShaderKind::Standard, "LampHousing");
    housing->SetColor({0.08f, 0.08f, 0.09f, 1});
    for (int k = 0; k < 4; ++k) {
        const float approachYaw = static_cast<float>((360 - 90 * k) % 360);
        const std::string n = std::to_string(k + 1);
        // The post on the approach's left-hand corner, its lamps turned to the oncoming drivers.
        const Vector3 corner = Quaternion::Euler(0, approachYaw, 0) * Vector3{-kPostCorner, 0, -kPostCorner};
        auto* post = AddMeshObject("Post" + n, go->transform(), Mesh::CreateBox({0.3f, 4, 0.3f}), {paint.pole}, corner + Vector3{0, 2, 0});
        post->transform()->SetLocalRotation(Quaternion::Euler(0, approachYaw + 180.0f, 0));
        post->AddComponent<BoxCollider>()->SetSize({0.3f, 4, 0.3f});
        AddMeshObject("Housing", post->transform(), Mesh::CreateBox({0.5f, 1.1f, 0.25f}), {housing}, {0, 2.05f, 0.15f});
        auto* red = AddMeshObject("Merah" + n, post->transform(), Mesh::CreateBox({0.36f, 0.36f, 0.1f}), {paint.red}, {0, 2.3f, 0.3f});
        auto* green = AddMeshObject("Hijau" + n, post->transform(), Mesh::CreateBox({0.36f, 0.36f, 0.1f}), {paint.green}, {0, 1.8f, 0.3f});
        AddStopLine(red, go->transform(), approachYaw);
        *reds[k] = red;
        *greens[k] = green;
    }
    return go;
}

}  // namespace kv
