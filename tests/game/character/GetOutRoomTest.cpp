// Getting out where the door's spot has no room: the driver steps out into free space.
#include "game/character/CharacterController.h"
#include "game/character/CharacterManager.h"
#include "platform/physics.h"
#include "tests/support/GameFixture.h"

namespace kv::test {
namespace {

class GetOutRoomTest : public GameFixture {
protected:
    void Open() {
        OpenPlay("Offline");
        engine->RunFor(3.0);  // the truck settles on its wheels
        truck = At("Truck_0");
        ASSERT_NE(truck, nullptr);
        driver = At("Truck_0/Driver");
        ASSERT_NE(driver, nullptr);
        manager = driver->GetComponent<CharacterManager>();
        ASSERT_NE(manager, nullptr);
    }
    /// A wall standing on the road beside the truck, `fromCentre` metres to its left (negative)
    /// or right, along the whole truck.
    GameObject* WallBeside(float fromCentre, float thickness = 0.8f) {
        Transform* t = truck->transform();
        auto* wall = GameObject::Create("Wall");
        wall->transform()->SetPositionAndRotation(t->TransformPoint({fromCentre, 1.5f, 0}), t->rotation());
        wall->AddComponent<BoxCollider>()->SetSize({thickness, 3.0f, 14.0f});
        return wall;
    }
    /// Solid colliders, other than the driver's own, inside the driver's body.
    int Overlaps() const {
        Vector3 feet = driver->transform()->position();
        int n = 0;
        for (float h : {0.35f, 0.9f, 1.5f})
            for (Collider* c : Physics::OverlapSphere(feet + Vector3::up * h, 0.3f, Physics::DefaultRaycastLayers,
                                                      QueryTriggerInteraction::Ignore))
                if (c->gameObject() != driver) ++n;
        return n;
    }
    Vector3 Door() const { return truck->transform()->Find("PersonPoint")->position(); }

    GameObject* truck = nullptr;
    GameObject* driver = nullptr;
    CharacterManager* manager = nullptr;
};

TEST_F(GetOutRoomTest, BesideAWallAtTheDoorTheDriverStepsOutWhereThereIsRoomAndStaysPut) {
    struct Case {
        const char* what;
        float left, right;  // walls' distances from the centre line, 0 for none
    };
    for (Case c : {Case{"a wall over the door's spot", -2.0f, 0.0f}, Case{"a wall hard by the door", -1.75f, 0.0f},
                   Case{"walls on both sides", -2.0f, 2.0f}}) {
        StartEngine(nullptr);
        NewProcess();
        Open();
        if (c.left != 0.0f) WallBeside(c.left);
        if (c.right != 0.0f) WallBeside(c.right);
        manager->turunKendaraan();
        EXPECT_EQ(Overlaps(), 0) << c.what;
        float fastest = 0.0f;
        Vector3 placed = driver->transform()->position();
        for (int i = 0; i < 120; ++i) {
            engine->Tick();
            fastest = std::max(fastest, driver->GetComponent<Rigidbody>()->velocity().magnitude());
        }
        EXPECT_LT(fastest, 3.0f) << c.what;  // it may drop to the road, never fly
        EXPECT_LT(Vector3::Distance(driver->transform()->position(), placed), 0.5f) << c.what;
        EXPECT_LT(Vector3::Distance(placed, Door()), 8.0f) << c.what;
        EXPECT_TRUE(driver->GetComponent<CharacterController>()->Grounded) << c.what;
    }
}

}  // namespace
}  // namespace kv::test
