/*
 * Turns a table of car measurements into templates registered under "Traffic/" and the car's
 * category. For each row BuildCar derives the extents of the side profile, bakes the body from
 * them, adds the hull collider, rigid body, controller and four wheels, and then calls AddDriver
 * for the AI, horn and height floor. The layer change comes last so that it can reach the children
 * made before it. The table must outlive the templates, since their builders hold references into
 * it.
 */
#include "content/traffic/TrafficCars.h"

#include "content/shapes/MeshShapes.h"
#include "content/generated/GeneratedAssets.h"
#include "game/traffic/CarAIController.h"
#include "game/traffic/CarController.h"
#include "game/traffic/LiveryRandom.h"
#include "game/traffic/LockYPosition.h"
#include "game/traffic/hornSensor.h"
#include "platform/audio.h"
#include "game/vehicle/VehicleGenerator.h"
#include "platform/physics.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kv {

namespace {

constexpr float kLowestRoad = -1.0f;  ///< m: no road of the maps lies lower; a car below fell through

// Measures of one car, in its own space: y = 0 is the ground, and z = 0 lies midway between the
// axles except on a car with a trailer. Shapes() fills the fields by position, so a new field
// belongs at the end with a default, or every row shifts.
struct CarShape {
    const char* category;
    const char* name;
    Color paint;
    std::vector<Vector2> profile;  ///< side view, z forward, y up; convex
    float width;
    float wheelBase;   ///< front to rear axle, metres
    float track;       ///< left to right wheel, metres
    // Also the height of the wheel model's centre, which puts the bottom of the tyre at y = 0.
    float wheelRadius;
    float torque;      ///< over all wheels, N·m
    float topSpeed;    ///< km/h
    float cruise;      ///< m/s, the AI driver's cruise speed
    bool big = false;  ///< long: waypoints reached at 3 m
    bool trailer = false;  ///< a second body behind, on its own axles
    bool livery = false;   ///< painted with a random "LiveryBus" picture
};

// The vector is built on the first call and never changed, so references to its elements stay
// valid for the templates that keep them.
const std::vector<CarShape>& Shapes() {
    static const std::vector<CarShape> shapes = {
        {"Car", "Hatchback", {0.80f, 0.12f, 0.10f, 1},
         {{-1.8f, 0.35f}, {1.9f, 0.35f}, {2.0f, 0.8f}, {0.9f, 1.05f}, {0.2f, 1.45f}, {-1.6f, 1.45f}, {-1.85f, 1.0f}},
         1.7f, 2.5f, 1.45f, 0.31f, 2200, 120, 20},
        {"Car", "CityCar", {0.10f, 0.60f, 0.62f, 1},
         {{-1.6f, 0.35f}, {1.6f, 0.35f}, {1.7f, 0.8f}, {0.8f, 1.0f}, {0.3f, 1.5f}, {-1.5f, 1.52f}, {-1.65f, 0.9f}},
         1.6f, 2.3f, 1.35f, 0.29f, 1800, 110, 19},
        {"Sedan", "Sedan", {0.20f, 0.22f, 0.28f, 1},
         {{-2.3f, 0.35f}, {2.3f, 0.35f}, {2.4f, 0.8f}, {1.2f, 0.95f}, {0.5f, 1.42f}, {-1.0f, 1.42f}, {-1.7f, 1.0f}, {-2.35f, 0.9f}},
         1.8f, 2.8f, 1.55f, 0.32f, 2600, 140, 22},
        {"Pickup", "Pickup", {0.92f, 0.92f, 0.90f, 1},
         {{-2.6f, 0.45f}, {2.5f, 0.45f}, {2.6f, 1.05f}, {1.5f, 1.2f}, {0.9f, 1.85f}, {-0.3f, 1.85f}, {-0.4f, 1.2f}, {-2.6f, 1.2f}},
         1.9f, 3.1f, 1.65f, 0.38f, 3200, 120, 19},
        {"Bus", "Bus", {0.95f, 0.95f, 0.95f, 1},
         {{-5.6f, 0.45f}, {5.6f, 0.45f}, {5.7f, 2.6f}, {5.4f, 3.2f}, {-5.6f, 3.2f}},
         2.5f, 6.0f, 2.0f, 0.5f, 9000, 90, 16, true, false, true},
        {"Truck", "BoxTruck", {0.25f, 0.45f, 0.25f, 1},
         {{-3.6f, 0.55f}, {3.2f, 0.55f}, {3.25f, 2.6f}, {1.6f, 2.7f}, {1.6f, 3.3f}, {-3.6f, 3.3f}},
         2.4f, 4.4f, 1.95f, 0.5f, 8000, 85, 16, true},
        {"Trailer", "TrailerTruck", {0.70f, 0.35f, 0.10f, 1},
         {{0.6f, 0.6f}, {3.6f, 0.6f}, {3.65f, 2.7f}, {3.4f, 3.1f}, {0.6f, 3.1f}},
         2.45f, 3.4f, 2.0f, 0.52f, 9500, 80, 15, true, true},
    };
    return shapes;
}

// A short two-tone toot, made once.
AudioClipPtr CarHorn() {
    static const AudioClipPtr clip = [] {
        // Two fifths of a second: 8820 samples at 22050 Hz.
        const int count = kGeneratedRate * 2 / 5;
        std::vector<float> samples(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(kGeneratedRate);
            // Ramps up over the first 1/80 s and down over the last, so the tone starts and ends
            // near silence without a click. Both sines together reach at most 2, which the factor
            // 0.3 holds to 0.6.
            const float fade = std::min({1.0f, t * 80.0f, (0.4f - t) * 80.0f});
            samples[static_cast<std::size_t>(i)] =
                0.3f * fade * (std::sin(2.0f * 3.14159265f * 392.0f * t) + std::sin(2.0f * 3.14159265f * 494.0f * t));
        }
        return AudioClip::Create("CarHorn", std::move(samples), 1, kGeneratedRate);
    }();
    return clip;
}

// The AI driver, its horn at the player ahead, and the floor it never sinks through.
void AddDriver(GameObject* root, const CarShape& shape, float front) {
    auto* driver = root->AddComponent<CarAIController>();
    driver->startSpeed = shape.cruise;
    driver->isBigVehicle = shape.big;

    // The sensor goes 0.1 m ahead of the profile's foremost point, where the hull collider ends,
    // so it lies outside the car's own box.
    auto* sensor = GameObject::Create("HornSensor", root->transform());
    // Low enough to pass under a stop line, high enough to see a truck's chassis.
    sensor->transform()->SetLocalPosition({0, 1.0f, front + 0.1f});
    auto* horn = sensor->AddComponent<AudioSource>();
    horn->clip = CarHorn();
    horn->playOnAwake = false;
    horn->spatialBlend = 1.0f;
    horn->maxDistance = 120.0f;
    auto* honk = root->AddComponent<hornSensor>();
    honk->raycastPoint = sensor->transform();
    // With only the "Player" layer in the mask, other traffic, which is on layer 6, does not count
    // as something to honk at.
    honk->layerMask = LayerMask::GetMask({"Player"});
    honk->horn = horn;

    root->AddComponent<LockYPosition>()->minY = kLowestRoad;
}

GameObject* BuildCar(const CarShape& shape) {
    auto* root = GameObject::Create(shape.name);
    root->SetTag("Car");
    auto paint = MakeMaterial(std::string(shape.name) + "_body", shape.paint);
    auto glass = MakeMaterial("Glass", {0.2f, 0.25f, 0.3f, 0.6f}, ShaderKind::Transparent);
    auto trim = MakeMaterial("Trim", {0.08f, 0.08f, 0.09f, 1});
    auto rubber = MakeMaterial("Rubber", {0.05f, 0.05f, 0.05f, 1});
    auto lamp = MakeMaterial("Lamp", {0.95f, 0.95f, 0.9f, 1});
    auto tail = MakeMaterial("RearLamp", {0.7f, 0.05f, 0.05f, 1});

    // The body: the side profile extruded, a glass band, lamps front and rear.
    float front = -1e9f, rear = 1e9f, top = 0.0f, bottom = 1e9f;
    // Glass, lamps, trim and collider are all placed from these four extents, so they follow when
    // a profile is edited.
    for (Vector2 p : shape.profile) {
        front = std::max(front, p.x);
        rear = std::min(rear, p.x);
        top = std::max(top, p.y);
        bottom = std::min(bottom, p.y);
    }
    // Slots: 0 paint, 1 glass, 2 trim, 3 front lamps, 4 rear lamps. The material list given to the
    // "Body" object must keep this order.
    MeshKit kit(5);
    kit.Add(0, CreateExtrusion(shape.profile, shape.width), Vector3::zero);
    // The glass band is centred 72% of the way up and is 28% of the body's height. The Hatchback,
    // from 0.35 to 1.45 m, gets it centred at 1.142 m and 0.308 m high, running from z = -1.45 to
    // 1.1. A car with a trailer has it only along the cab's front 1.2 m.
    float glassY = bottom + (top - bottom) * 0.72f;
    float glassFrom = shape.trailer ? front - 1.2f : rear + 0.4f, glassTo = front - (shape.trailer ? 0.1f : 0.9f);
    for (float side : {-1.0f, 1.0f})
        kit.AddBox(1, {side * (shape.width * 0.5f + 0.01f), glassY, (glassFrom + glassTo) * 0.5f},
                   {0.02f, (top - bottom) * 0.28f, glassTo - glassFrom});
    // The trim stands out 0.02 m at each side and 0.03 m at each end, so it shows in front of the
    // paint instead of sharing its plane.
    kit.AddBox(2, {0, bottom + 0.15f, (front + rear) * 0.5f}, {shape.width + 0.04f, 0.2f, front - rear + 0.06f});
    for (float side : {-1.0f, 1.0f}) {
        kit.AddBox(3, {side * shape.width * 0.36f, bottom + 0.4f, front + 0.02f}, {0.3f, 0.14f, 0.04f});
        kit.AddBox(4, {side * shape.width * 0.4f, bottom + 0.45f, rear - 0.02f}, {0.25f, 0.14f, 0.04f});
    }
    if (shape.trailer) {
        // The semi-trailer: a long box on the fifth wheel, reaching back past the rear axle.
        kit.AddBox(0, {0, 2.05f, -4.2f}, {2.5f, 2.7f, 9.4f});
        // A beam from z = -3.3 to 0.7 that joins the cab, whose rear is at 0.6, to the trailer
        // box.
        kit.AddBox(2, {0, 0.9f, -1.3f}, {1.0f, 0.25f, 4.0f});
        kit.AddBox(4, {0, 0.75f, -8.92f}, {2.2f, 0.14f, 0.04f});
    }
    auto* body = AddMeshObject("Body", root->transform(), kit.Bake(std::string(shape.name) + "Body"),
                               {paint, glass, trim, lamp, tail});
    if (shape.livery) body->AddComponent<LiveryRandom>();

    auto* colliders = GameObject::Create("Colliders", root->transform());
    auto* hull = GameObject::Create("BodyCollider", colliders->transform());
    // One box covers cab and trailer together, so the pair cannot bend. For the TrailerTruck it
    // runs from 3.65 back to -8.9, the trailer box's rear face: 12.55 m long, centred at z =
    // -2.625.
    float colliderRear = shape.trailer ? -8.9f : rear;
    float colliderBottom = bottom + 0.1f;
    hull->transform()->SetLocalPosition({0, (colliderBottom + top) * 0.5f, (front + colliderRear) * 0.5f});
    hull->AddComponent<BoxCollider>()->SetSize({shape.width, top - colliderBottom, front - colliderRear});

    root->AddComponent<Rigidbody>()->interpolation = RigidbodyInterpolation::Interpolate;
    auto* controller = root->AddComponent<CarController>();
    controller->m_FullTorqueOverAllWheels = shape.torque;
    controller->m_Topspeed = shape.topSpeed;
    // Axles lie evenly about the origin, as with the Bus at 3 and -3. The tractor's sit forward
    // under the cab instead: 2.6 and 2.6 - 3.4 = -0.8, which puts the centre of mass offset at z =
    // 0.9.
    float axleFront = shape.trailer ? 2.6f : shape.wheelBase * 0.5f;
    float axleRear = axleFront - shape.wheelBase;
    controller->centerOfMassOffset = {0, 0.45f, (axleFront + axleRear) * 0.5f};

    // Cylinders already lie along x, the axle's direction, so wheels need no rotation. The hub is
    // 0.02 m longer than the tyre and shows 0.01 m on each side.
    auto tyreMesh = CreateCylinder(shape.wheelRadius, 0.24f + shape.wheelRadius * 0.2f, 16);
    auto hubMesh = CreateCylinder(shape.wheelRadius * 0.6f, 0.26f + shape.wheelRadius * 0.2f, 12);
    auto hubMaterial = MakeMaterial("Rims", {0.7f, 0.7f, 0.72f, 1});
    const char* names[] = {"WheelFR", "WheelFL", "WheelRR", "WheelRL"};
    // Even i is the right side and i below 2 the front, so i = 1 on the Hatchback is the front
    // left at x = -0.725. The names, the WheelColliders index and the slot array below share this
    // order; changing one alone would make a model follow the wrong wheel.
    for (std::size_t i = 0; i < 4; ++i) {
        float x = (i % 2 == 0 ? 0.5f : -0.5f) * shape.track;
        float z = i < 2 ? axleFront : axleRear;
        auto* go = GameObject::Create(std::string(names[i]) + "-WheelCollider", colliders->transform());
        // Mounted 0.15 m above the drawn wheel's centre, less than the 0.25 m of suspension
        // travel, so a wheel hanging from it can still reach the ground at y = 0.
        go->transform()->SetLocalPosition({x, shape.wheelRadius + 0.15f, z});
        auto* wheel = go->AddComponent<WheelCollider>();
        wheel->radius = shape.wheelRadius;
        wheel->suspensionDistance = 0.25f;
        wheel->mass = 40.0f;
        controller->WheelColliders[i] = wheel;
        auto* model = AddMeshObject(names[i], root->transform(), tyreMesh, {rubber}, {x, shape.wheelRadius, z});
        AddMeshObject("Hub", model->transform(), hubMesh, {hubMaterial});
        Ref<Transform>* slot[] = {&controller->wheelsTransforms.WheelFR, &controller->wheelsTransforms.WheelFL,
                                  &controller->wheelsTransforms.WheelRR, &controller->wheelsTransforms.WheelRL};
        *slot[i] = model->transform();
    }
    if (shape.trailer)
        // The trailer's own axles, drawn only: the tractor's wheels carry the car.
        for (float z : {-7.0f, -8.2f})
            for (float side : {-1.0f, 1.0f})
                AddMeshObject("TrailerWheel", body->transform(), tyreMesh, {rubber}, {side * shape.track * 0.5f, shape.wheelRadius, z});
    AddDriver(root, shape, front);
    VehicleGenerator::ChangeLayerRecursive(root, 6);
    return root;
}

}  // namespace

void RegisterTrafficCars() {
    // Several shapes may share a category, as Hatchback and CityCar do under "Traffic/Car". The
    // builder captures the row by reference, which holds whenever it runs because the table is
    // static.
    for (const CarShape& shape : Shapes())
        Resources::Add<Template>(std::string("Traffic/") + shape.category, shape.name,
                                 MakeTemplate(shape.name, [&shape] { return BuildCar(shape); }));
}

}  // namespace kv
