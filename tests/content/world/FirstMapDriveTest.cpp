// The first truck on the first map's road: the whole chain from the throttle to the tyres on the
// road mesh the map builder made.
#include "game/vehicle/GameInput.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "tests/support/GameFixture.h"

#include <algorithm>

namespace kv {
namespace {

class FirstMapDrive : public test::GameFixture {};

TEST_F(FirstMapDrive, TheFirstTruckDrivesFiveHundredMetresAlongTheRoadAndStaysOnIt) {
    OpenPlay("Offline");
    GameObject* truck = GameObject::FindWithTag("Player");
    ASSERT_NE(truck, nullptr);
    const Vector3 start = truck->transform()->position();
    GameInput::accelAmount = 1.0f;

    float lowest = start.y, highest = start.y, widest = 0;
    bool leftTheRoad = false;
    for (int second = 0; second < 120; ++second) {
        engine->RunFor(1.0);
        Vector3 p = truck->transform()->position();
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
        widest = std::max(widest, std::abs(p.z - start.z));
        RaycastHit hit;
        // Whatever is under the truck's middle must be the road, not terrain or nothing.
        if (!Physics::Raycast(p + Vector3{0, 3, 0}, Vector3::down, hit, 10.0f, LayerMask::GetMask({"Road"})) ||
            !hit.collider->gameObject()->CompareTag("Road"))
            leftTheRoad = true;
        if (p.x - start.x >= 500.0f) {
            RecordProperty("seconds", second + 1);
            break;
        }
    }
    const Vector3 end = truck->transform()->position();
    EXPECT_GE(end.x - start.x, 500.0f) << "the truck did not cover 500 m in two minutes";
    EXPECT_FALSE(leftTheRoad);
    EXPECT_GT(lowest, -0.5f) << "fell through the road mesh";
    EXPECT_LT(highest, start.y + 1.5f) << "bounced off a mesh joint";
    EXPECT_LT(widest, 3.0f) << "drifted across the road";
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST_F(FirstMapDrive, TheEngineLoopRisesWithTheRevsAndTheThrottle) {
    OpenPlay("Offline");
    GameObject* truck = GameObject::FindWithTag("Player");
    ASSERT_NE(truck, nullptr);
    auto* source = truck->transform()->Find("Audio")->gameObject()->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    engine->RunFor(1.0);
    const float idlePitch = source->pitch(), idleVolume = source->volume();
    EXPECT_TRUE(source->isPlaying()) << "the engine runs from the start";
    GameInput::accelAmount = 1.0f;
    engine->RunFor(4.0);
    EXPECT_GT(source->pitch(), idlePitch + 0.1f);
    EXPECT_GT(source->volume(), idleVolume + 0.3f);
}

}  // namespace
}  // namespace kv
