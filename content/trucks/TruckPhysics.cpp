#include "content/trucks/TruckPhysics.h"

#include <array>
#include <string_view>

namespace kv {

namespace {
struct WheelPlace {
    const char* name;
    Vector3 top;  // top of the suspension travel, truck-local
};
// A three-axle truck: 4.0 m from the front axle to the middle of the rear pair, 2.0 m track.
constexpr std::array<WheelPlace, 6> kWheels = {{
    {"WheelFL_Colliders", {-1.0f, 0.67f, 2.6f}},
    {"WheelFR_Colliders", {1.0f, 0.67f, 2.6f}},
    {"WheelRL_Colliders", {-1.0f, 0.67f, -1.0f}},
    {"WheelRR_Colliders", {1.0f, 0.67f, -1.0f}},
    {"WheelRL2_Colliders", {-1.0f, 0.67f, -2.3f}},
    {"WheelRR2_Colliders", {1.0f, 0.67f, -2.3f}},
}};
// One rear axle midway between the tandem's two, on twin tyres.
constexpr float kSingleRearAxle = -1.65f;
constexpr float kInnerTwin = 0.66f;

Vector3 Place(const WheelPlace& place, bool tandem) {
    if (tandem || place.top.z > 0.0f) return place.top;
    bool inner = std::string_view(place.name).find('2') != std::string_view::npos;
    float x = inner ? (place.top.x < 0.0f ? -kInnerTwin : kInnerTwin) : place.top.x;
    return {x, place.top.y, kSingleRearAxle};
}
}  // namespace

VehicleController* AddTruckPhysics(GameObject* root, bool tandem) {
    auto* body = root->AddComponent<Rigidbody>();
    body->SetMass(9000.0f);  // laden
    body->SetDrag(0.0f);     // air drag is the vehicle's own
    body->SetAngularDrag(0.05f);
    body->interpolation = RigidbodyInterpolation::Interpolate;
    // Falling from high up it reaches 170 m/s, 3 m a step: more than the body is thick.
    body->collisionDetectionMode = CollisionDetectionMode::Continuous;
    body->SetCenterOfMass({0.0f, 0.95f, 0.2f});

    auto* colliders = GameObject::Create("Colliders", root->transform());
    auto* cab = GameObject::Create("Cab", colliders->transform());
    cab->transform()->SetLocalPosition({0, 2.0f, 2.5f});
    cab->AddComponent<BoxCollider>()->SetSize({2.4f, 2.2f, 2.0f});
    auto* chassis = GameObject::Create("Chassis", colliders->transform());
    chassis->transform()->SetLocalPosition({0, 1.75f, -0.8f});
    chassis->AddComponent<BoxCollider>()->SetSize({2.4f, 1.9f, 5.4f});
    // On the player's layer, where the traffic's sensors look for it.
    for (auto* part : {root, colliders, cab, chassis}) part->SetLayer(LayerMask::NameToLayer("Player"));

    auto* vehicle = root->AddComponent<VehicleController>();
    for (const auto& place : kWheels) {
        auto* go = GameObject::Create(place.name, root->transform());
        go->transform()->SetLocalPosition(Place(place, tandem));
        auto* wheel = go->AddComponent<WheelCollider>();
        wheel->radius = 0.52f;
        wheel->mass = 60.0f;
        wheel->suspensionDistance = 0.3f;
        wheel->suspensionSpring = {220000.0f, 22000.0f, 0.5f};
        wheel->forwardFriction = {0.4f, 1.05f, 0.8f, 1.0f, 1.0f};
        wheel->sidewaysFriction = {0.2f, 1.0f, 0.5f, 0.9f, 1.0f};
        wheel->cast = WheelCollider::Cast::Tyre;
        wheel->width = 0.32f;
        vehicle->wheels.emplace_back(wheel);
    }
    vehicle->brakeTorque = 4800.0f;
    vehicle->handbrakeTorque = 20000.0f;
    return vehicle;
}

}  // namespace kv
