// A loaded truck is heavier on the real physics: braking from 60 km/h it needs a longer way.
#include "content/deliveries/DeliveryTable.h"
#include "content/trucks/TruckPhysics.h"
#include "platform/physics.h"
#include "platform/vehicle_physics.h"
#include "tests/support/SceneFixture.h"

namespace kv::test {
namespace {

class LoadedTruckStop : public SceneFixture {
protected:
    /// Metres from the first brake at 60 km/h to standstill, with `cargo` kg on board.
    float StoppingDistance(float cargo) {
        // Each measurement gets a new engine, the same ground and the same start, so the cargo is
        // the only difference between two calls.
        StartEngine(nullptr);
        auto* ground = GameObject::Create("Ground");
        ground->SetLayer(LayerMask::NameToLayer("Road"));
        ground->AddComponent<MeshCollider>()->SetSharedMesh(PhysicsMesh::FlatGrid(80, 50.0f));
        auto* root = GameObject::Create("Truck");
        root->transform()->SetPosition({0, 0.02f, -1500.0f});
        VehicleController* truck = AddTruckPhysics(root);
        Rigidbody* body = truck->rigidbody();
        body->SetMass(body->mass() + cargo);  // as the delivery loads it
        // The cargo is already on board while the truck settles, so it drives off at rest under
        // its full weight.
        engine->RunFor(2.0);
        truck->throttleInput = 1.0f;
        // 60 km/h is 60 / 3.6, about 16.7 m/s. The limit of 7200 ticks ends the loop for a truck
        // that never gets there, and the check below then reports it.
        for (int i = 0; i < 60 * 120 && body->velocity().magnitude() < 60.0f / 3.6f; ++i) engine->Tick();
        EXPECT_GE(body->velocity().magnitude(), 60.0f / 3.6f) << "reached 60 km/h with " << cargo << " kg";
        truck->throttleInput = 0.0f;
        truck->brakeInput = 1.0f;
        // No tick lies between pressing the brake and this reading, so the whole braking way is
        // counted.
        const Vector3 from = body->position();
        // Below 0.1 m/s counts as standing, since a physics body may never come to exactly zero.
        for (int i = 0; i < 60 * 60 && body->velocity().magnitude() > 0.1f; ++i) engine->Tick();
        return Vector3::Distance(from, body->position());
    }
};

TEST_F(LoadedTruckStop, TheHeaviestCargoStopsLaterFromSixtyKmh) {
    float heaviest = 0.0f;
    for (const auto& kind : DeliveryTable().cargo) heaviest = std::max(heaviest, kind.mass);
    const float empty = StoppingDistance(0.0f);
    const float loaded = StoppingDistance(heaviest);
    RecordProperty("empty_m", std::to_string(empty));
    RecordProperty("loaded_m", std::to_string(loaded));
    std::printf("stop from 60 km/h: empty %.1f m, with %.0f kg %.1f m\n", empty, heaviest, loaded);
    EXPECT_GT(empty, 5.0f);
    // With an empty stop of 20 m, the loaded one has to be longer than 23 m.
    EXPECT_GT(loaded, empty * 1.15f) << "a loaded truck needs a longer way to stop";
}

}  // namespace
}  // namespace kv::test
