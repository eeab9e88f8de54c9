// The traffic of the real play scene: offline the lanes fill around the truck from the pools,
// online the pools stand ready and nothing drives.
#include "game/traffic/CarAIController.h"
#include "game/traffic/TrafficManager.h"
#include "tests/support/GameFixture.h"

namespace kv::test {
namespace {

class PlayTraffic : public GameFixture {};

TEST_F(PlayTraffic, OfflineCarsDriveTheLanesAroundTheTruckAndOnlineNoneAtAll) {
    for (const char* mode : {"Offline", "Online"}) {
        SCOPED_TRACE(mode);
        Relaunch(nullptr);
        OpenPlay(mode);
        engine->RunFor(12.0);
        TrafficManager* manager = TrafficManager::Instance();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetAllTags().size(), 7u);
        EXPECT_EQ(manager->PooledCount(), 12);
        if (std::string(mode) == "Online") {
            EXPECT_EQ(manager->ActiveCount(), 0);
            continue;
        }
        GameObject* truck = GameObject::FindWithTag("Player");
        ASSERT_NE(truck, nullptr);
        EXPECT_GE(manager->ActiveCount(), 3);
        for (auto* driver : FindObjectsOfType<CarAIController>()) {
            SCOPED_TRACE(driver->gameObject()->name());
            EXPECT_NE(driver->trafficPath, nullptr);
            EXPECT_LE((driver->transform()->position() - truck->transform()->position()).magnitude(), 400.0f);
            EXPECT_EQ(driver->player.get(), truck);
        }
    }
}

}  // namespace
}  // namespace kv::test
