// A teleport sets the truck down on the ground under the destination, at rest: no drop, no
// bounce out of the ground, no spin, the destination's heading kept.
#include "game/navigation/GPSManager.h"
#include "game/navigation/TeleportManager.h"
#include "platform/physics.h"
#include "platform/vehicle_physics.h"
#include "tests/support/GameFixture.h"

namespace kv::test {
namespace {

class TeleportLanding : public GameFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        OpenPlay("Offline");
        engine->RunFor(1.0);
        truck = GameObject::FindWithTag("Player");
        teleports = Get<TeleportManager>("Managers/TeleportManager");
        ASSERT_TRUE(truck && teleports && GPSManager::Instance());
        body = truck->GetComponent<Rigidbody>();
        ASSERT_TRUE(body);
    }
    GameObject* Destination(std::string_view name) const {
        for (const auto& d : GPSManager::Instance()->destinationPoints)
            if (d && d->name() == name) return d;
        return nullptr;
    }
    GameObject* truck = nullptr;
    TeleportManager* teleports = nullptr;
    Rigidbody* body = nullptr;
};

TEST_P(TeleportLanding, TheTruckStandsStillOnTheGroundUnderTheDestination) {
    GameObject* dest = Destination(GetParam());
    ASSERT_TRUE(dest) << GetParam();
    // Driving, so that the jump also has motion to take away.
    body->SetVelocity({0, 0, 8});
    body->SetAngularVelocity({0, 0.3f, 0});
    teleports->ObjectTeleport(dest);
    engine->Tick();
    engine->Tick();
    engine->Tick();
    EXPECT_LT(body->velocity().magnitude(), 0.5f) << "3 frames after: " << body->velocity();
    EXPECT_LT(body->angularVelocity().magnitude(), 0.1f) << "3 frames after: " << body->angularVelocity();
    const Vector3 placed = truck->transform()->position();
    EXPECT_LT(Vector2(placed.x - dest->transform()->position().x, placed.z - dest->transform()->position().z).magnitude(),
              0.5f);
    const float yaw = dest->transform()->eulerAngles().y;
    EXPECT_LT(std::fabs(Mathf::DeltaAngle(truck->transform()->eulerAngles().y, yaw)), 1.0f);

    // It settles where it was put: no sinking, no bounce, no rocking (on the summit's slope it
    // may begin to roll, as any truck without its handbrake would).
    engine->RunFor(1.0);
    EXPECT_LT(Vector3::Distance(truck->transform()->position(), placed), 0.6f);
    EXPECT_LT(std::fabs(body->velocity().y), 0.2f);
    EXPECT_LT(body->angularVelocity().magnitude(), 0.05f);
    // Its wheels stand on the ground, none hanging and none pressed to its stop.
    for (auto* wheel : truck->GetComponentsInChildren<WheelCollider>()) {
        EXPECT_TRUE(wheel->isGrounded()) << wheel->gameObject()->name();
        EXPECT_LT(wheel->compression(), 0.9f) << wheel->gameObject()->name();
    }
}

INSTANTIATE_TEST_SUITE_P(Destinations, TeleportLanding,
                         ::testing::Values("Town Depot", "Mud Quarry", "Hillside Farm", "Summit Lookout"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::erase(name, ' ');
                             return name;
                         });

}  // namespace
}  // namespace kv::test
