#pragma once
// A driver character on foot on flat ground, built as the trucks build theirs, with the main
// camera looking north from behind it. The walk stick is held by hand (`stick`).
#include "content/trucks/TruckDriver.h"
#include "game/character/CharacterController.h"
#include "game/character/CharacterInput.h"
#include "game/character/CharacterManager.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "tests/support/SceneFixture.h"

namespace kv::test {

/// The walk stick and the jump button, held at fixed values.
class HeldStick : public CharacterInput {
public:
    float x = 0.0f, y = 0.0f;
    bool jumpHeld = false;
    void GetInput() override {
        Steer = x;
        Accell = y;
        Jump = jumpHeld;
    }
};

class WalkingFixture : public SceneFixture {
protected:
    WalkingFixture() {
        Prefs().SetString("GameType", "Offline");
        auto* ground = GameObject::Create("Ground");
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
        camera = GameObject::Create("Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<Camera>();
        camera->transform()->SetPosition({0, 2, -5});
        driver = GameObject::Create("Driver");
        stick = driver->AddComponent<HeldStick>();
        manager = AddDriverCharacter(driver);
        controller = driver->GetComponent<CharacterController>();
        body = driver->GetComponent<Rigidbody>();
        engine->Tick();
        manager->ActivitasTurun();  // out and walking, where it stands
        engine->RunFor(0.2);        // settled on the ground
    }
    float Heading() const { return driver->transform()->eulerAngles().y; }
    Vector3 Position() const { return driver->transform()->position(); }
    void Hold(float x, float y) {
        stick->x = x;
        stick->y = y;
    }
    /// A box standing on the ground: `centre` at its foot, `size` in metres.
    static GameObject* Wall(const char* name, Vector3 foot, Vector3 size, float yaw = 0.0f) {
        auto* wall = GameObject::Create(name);
        wall->transform()->SetPositionAndRotation(foot + Vector3(0, size.y * 0.5f, 0), Quaternion::Euler(0, yaw, 0));
        wall->AddComponent<BoxCollider>()->SetSize(size);
        return wall;
    }

    GameObject* camera = nullptr;
    GameObject* driver = nullptr;
    HeldStick* stick = nullptr;
    CharacterManager* manager = nullptr;
    CharacterController* controller = nullptr;
    Rigidbody* body = nullptr;
};

/// Degrees from a to b, -180..180.
inline float AngleBetween(float a, float b) {
    float d = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
    return d;
}

}  // namespace kv::test
