#include "content/trucks/TruckDriver.h"

#include "content/characters/DriverAnimator.h"
#include "content/characters/NameTag.h"
#include "content/generated/GeneratedAssets.h"
#include "content/shapes/MeshShapes.h"
#include "game/character/CharacterController.h"
#include "game/character/CharacterInput.h"
#include "game/character/CharacterManager.h"
#include "game/online/CharacterNetwork.h"
#include "platform/animation.h"
#include "platform/multiplayer.h"
#include "platform/physics.h"
#include "platform/vehicle_physics.h"

#include <cmath>

namespace kv {

namespace {

constexpr float kCapsuleRadius = 0.3f;  // m
constexpr float kCapsuleHeight = 1.8f;  // m, feet to the top of the head
constexpr float kDoorSide = -2.0f;      // m from the truck's centre line: beside the driver's door

GameObject* Point(const char* name, Transform* parent, Vector3 localPosition, Vector3 euler = Vector3::zero) {
    auto* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(localPosition);
    go->transform()->SetLocalEulerAngles(euler);
    return go;
}

// A floor-to-pedal box with the limb goal on its face.
Transform* Pedal(const char* name, const char* goal, Transform* interior, Vector3 at) {
    AddMeshObject(name, interior, Mesh::CreateBox({0.09f, 0.03f, 0.14f}), {MakeMaterial("Pedal", {0.08f, 0.08f, 0.09f, 1})},
                  at);
    // The goal is a child of the interior, not of the pedal box, so moving the box later does not
    // take the foot along.
    return Point(goal, interior, at + Vector3(0, 0.03f, 0))->transform();
}

// A speech bubble over the head: the player is in an online room and may be talked to.
GameObject* Communicator(Transform* driver) {
    // Hangs 2.25 m above the driver's origin, 0.45 m over the head. The second box, turned 45
    // degrees, forms the tail: its upper corner overlaps the bubble and its lower one points down
    // at the speaker.
    auto* bubble = Point("Communicator", driver, {0, kCapsuleHeight + 0.45f, 0});
    MeshKit kit(1);
    kit.AddBox(0, {0, 0, 0}, {0.46f, 0.28f, 0.06f});
    kit.AddBox(0, {-0.08f, -0.17f, 0}, {0.08f, 0.08f, 0.06f}, {0, 0, 45});
    AddMeshObject("Bubble", bubble->transform(), kit.Bake("Communicator"),
                  {MakeMaterial("Communicator", {0.97f, 0.97f, 0.92f, 1}, ShaderKind::Unlit)});
    return bubble;
}

}  // namespace

std::vector<AudioClipPtr> FootstepClips() {
    // A short low thud over a scuff of noise; the second a little lower and softer.
    auto make = [](const char* name, float pitchHz, float gain, uint32_t seed) {
        // 90 ms, which is 1984 samples at 22050 Hz after rounding down.
        constexpr int kFrames = kGeneratedRate * 90 / 1000;
        std::vector<float> pcm(kFrames);
        uint32_t state = seed;
        for (int i = 0; i < kFrames; ++i) {
            float t = static_cast<float>(i) / kGeneratedRate;
            // The state wraps at 32 bits by design, and a fixed seed gives the same noise each
            // time.
            state = state * 1664525u + 1013904223u;
            // Drops the low 8 bits, the least random ones of such a generator, and maps the other
            // 24 to the range from -1 up to just below 1.
            float noise = static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
            float thud = std::sin(2.0f * Mathf::PI * pitchHz * t) * std::exp(-t / 0.025f);
            // The weights 0.7 and 0.3 add up to 1, so no sample exceeds gain. The scuff fades
            // about twice as fast as the thud, which is down to about 3% when the clip ends.
            pcm[static_cast<std::size_t>(i)] = gain * (0.7f * thud + 0.3f * noise * std::exp(-t / 0.012f));
        }
        return AudioClip::Create(name, std::move(pcm), 1, kGeneratedRate);
    };
    return {make("Footstep1", 95.0f, 0.5f, 0x51ed27u), make("Footstep2", 80.0f, 0.42f, 0x2b9f3cu)};
}

CharacterManager* AddDriverCharacter(GameObject* driver) {
    // In the order their steps run: the input before the controller (an input already there,
    // such as a test's, is kept).
    driver->AddComponent<NetworkView>();
    auto* network = driver->AddComponent<CharacterNetwork>();
    auto* body = driver->AddComponent<Rigidbody>();
    body->SetMass(70.0f);
    body->SetIsKinematic(true);  // seated; walking makes it dynamic
    auto* capsule = driver->AddComponent<CapsuleCollider>();
    capsule->SetRadius(kCapsuleRadius);
    capsule->SetHeight(kCapsuleHeight);
    // Centred at half its height, so the driver object's origin is at the feet.
    capsule->SetCenter({0, kCapsuleHeight * 0.5f, 0});
    // Off while seated, as the capsule would otherwise stand inside the cab.
    capsule->SetEnabled(false);
    auto* steps = driver->AddComponent<AudioSource>();
    steps->playOnAwake = false;
    steps->spatialBlend = 1.0f;
    steps->SetVolume(0.6f);
    // Without the mixer the footsteps are simply left unrouted.
    if (auto mixer = AudioMixer::Find("MasterMixer")) steps->SetOutput(mixer, mixer->FindGroup("FX"));
    auto* animator = driver->AddComponent<Animator>();
    animator->controller = DriverAnimatorController();
    if (!driver->GetComponent<CharacterInput>()) driver->AddComponent<CharacterInput>();
    auto* controller = driver->AddComponent<CharacterController>();
    controller->animator = animator;
    controller->m_StepInterval = 0.45f;
    controller->m_FootstepSounds = FootstepClips();
    auto* manager = driver->AddComponent<CharacterManager>();
    manager->parentObject = driver->transform();
    manager->animator = animator;
    manager->characterNetwork = network;
    return manager;
}

void AddTruckDriver(GameObject* root) {
    Transform* driverT = root->transform()->Find("Driver");
    Transform* interior = root->transform()->Find("Model/Interior");
    if (!driverT || !interior) {
        Log::Error("[Trucks] {} has no Driver or no Model/Interior; the truck carries no driver character", root->name());
        return;
    }
    GameObject* driver = driverT->gameObject();
    driver->SetLayer(LayerMask::NameToLayer("Player"));

    // The truck's side: where the driver gets out and in, and what its hands and feet hold.
    const Vector3 seat = driverT->localPosition();
    auto* zone = Point("DoorSensor", root->transform(), {kDoorSide, 1.1f, seat.z});
    zone->SetTag(CharacterManager::kEntryTag);
    zone->SetLayer(LayerMask::NameToLayer("Ignore Raycast"));
    auto* zoneBox = zone->AddComponent<BoxCollider>();
    zoneBox->SetSize({1.8f, 2.2f, 2.6f});
    zoneBox->SetIsTrigger(true);
    auto* personPoint = Point("PersonPoint", root->transform(), {kDoorSide, 0.1f, seat.z});

    Transform* steer = interior->Find("Steer");
    Transform* leftHand = nullptr;
    Transform* rightHand = nullptr;
    if (steer) {
        leftHand = Point("IKLeftHand", steer, {-0.19f, 0.02f, -0.03f})->transform();
        rightHand = Point("IKRightHand", steer, {0.19f, 0.02f, -0.03f})->transform();
    }
    const float pedalZ = steer ? steer->localPosition().z + 0.1f : seat.z + 0.8f;
    Transform* leftFoot = Pedal("PedalBrake", "IKLeftFoot", interior, {seat.x - 0.12f, 1.39f, pedalZ});
    Transform* rightFoot = Pedal("PedalGas", "IKRightFoot", interior, {seat.x + 0.12f, 1.39f, pedalZ});

    CharacterManager* manager = AddDriverCharacter(driver);
    if (Transform* standIn = driverT->Find("Figure")) manager->Character = standIn->gameObject();
    manager->Vehicle = root;
    manager->DoorSensor = zone;
    manager->PersonPoint = personPoint->transform();
    if (Transform* sounds = root->transform()->Find("Audio")) manager->CarSound = sounds->gameObject();
    manager->vehicleAudio = root->GetComponent<VehicleAudio>();
    manager->Communicator = Communicator(driverT);
    // Over the bubble, so it shows when the bubble does: online, while the driver walks.
    manager->namePlayer = AddNameTag("NamePlayer", manager->Communicator->transform(), {0, 0.42f, 0}, 0.3f, 3.0f);
    manager->leftHand = leftHand;
    manager->rightHand = rightHand;
    manager->leftFoot = leftFoot;
    manager->rightFoot = rightFoot;
}

}  // namespace kv
