// The way back from a mishap, in the real play scene: "Reset truck" puts the truck on the nearest
// lane facing along it, and a truck or a walking driver that left the world comes back by itself.
#include "game/vehicle/ButtonManager.h"
#include "game/vehicle/TruckRecovery.h"
#include "platform/physics.h"
#include "platform/vehicle_physics.h"
#include "tests/support/GameFixture.h"
#include "tests/support/OnlinePlayFixture.h"

#include <fmt/format.h>

namespace kv::test {
namespace {

// The ASSERTs stand in SetUp because a fatal failure there skips the test body, so truck, body and
// recovery are not null when a test starts.
class Recovery : public GameFixture {
protected:
    void SetUp() override {
        OpenPlay("Offline");
        engine->RunFor(1.0);
        truck = GameObject::FindWithTag("Player");
        ASSERT_TRUE(truck);
        body = truck->GetComponent<Rigidbody>();
        recovery = truck->GetComponent<TruckRecovery>();
        ASSERT_TRUE(body && recovery);
    }
    // One script line: the position, then the Euler angles in degrees. It ends in a newline so
    // that further commands can be appended.
    static std::string Place(Vector3 p, Vector3 euler = Vector3::zero) {
        return fmt::format("place tag:Player {} {} {} {} {} {}\n", p.x, p.y, p.z, euler.x, euler.y, euler.z);
    }
    // On the westbound highway's eastbound lane: z = 2.5, driving towards +x (yaw 90).
    void ExpectOnTheEastboundLane() const {
        const Vector3 p = truck->transform()->position();
        EXPECT_NEAR(p.z, 2.5f, 0.3f);
        EXPECT_NEAR(p.y, 0.0f, 0.4f) << "on the road's surface";
        // DeltaAngle takes the shorter way round, so a tilt read as 359 degrees counts as 1 off
        // level and not as 359.
        EXPECT_LT(std::fabs(Mathf::DeltaAngle(truck->transform()->eulerAngles().y, 90.0f)), 2.0f);
        EXPECT_LT(std::fabs(Mathf::DeltaAngle(truck->transform()->eulerAngles().x, 0.0f)), 2.0f) << "level";
        EXPECT_LT(std::fabs(Mathf::DeltaAngle(truck->transform()->eulerAngles().z, 0.0f)), 2.0f) << "upright";
        EXPECT_LT(body->velocity().magnitude(), 0.5f);
        EXPECT_LT(body->angularVelocity().magnitude(), 0.1f);
    }
    GameObject* truck = nullptr;
    Rigidbody* body = nullptr;
    TruckRecovery* recovery = nullptr;
};

struct ResetWay {
    const char* name;
    const char* script;
};

class ResetTruck : public Recovery, public ::testing::WithParamInterface<ResetWay> {};

TEST_P(ResetTruck, PutsTheTruckOnTheNearestLaneFacingAlongItAtRest) {
    // In the field beside the road, on its side, facing away from the road.
    RunScript(Place({-1700, 2, 25}, {0, 200, 80}) + "wait 2\n");
    // The lane lies at z = 2.5, so a truck still beyond 15 shows that the reset did the moving.
    // Two seconds on its side is short of the five that bring the automatic righting, which keeps
    // recoveries at exactly 1 below.
    ASSERT_GT(truck->transform()->position().z, 15.0f);
    RunScript(std::string(GetParam().script) + "frames 3\n");
    ExpectOnTheEastboundLane();
    // The lane runs along x, so its nearest point keeps the truck's x; the 3 m cover what it slid
    // before the reset.
    EXPECT_NEAR(truck->transform()->position().x, -1700.0f, 3.0f) << "the lane's point nearest the truck";
    EXPECT_EQ(recovery->recoveries, 1);
    // It stays there: on its wheels, not settling or rolling.
    const Vector3 placed = truck->transform()->position();
    engine->RunFor(1.0);
    EXPECT_LT(Vector3::Distance(truck->transform()->position(), placed), 0.15f);
    for (auto* wheel : truck->GetComponentsInChildren<WheelCollider>()) EXPECT_TRUE(wheel->isGrounded());
}

// Each way runs as its own test, named by the lambda. The controller's button is held for two
// frames before its release, so that frames run while it is down.
INSTANTIATE_TEST_SUITE_P(Ways, ResetTruck,
                         ::testing::Values(ResetWay{"Button", "click CanvasOffline/PanelKontrol/ButtonReset\n"},
                                           ResetWay{"KeyR", "key R\n"},
                                           ResetWay{"Controller", "pad 1 connect\npad 1 down DpadUp\nframes 2\npad 1 up DpadUp\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Mishap {
    const char* name;
    Vector3 at;
    const char* why;  // the log line's reason
};

class AutomaticRecovery : public Recovery, public ::testing::WithParamInterface<Mishap> {};

TEST_P(AutomaticRecovery, BringsTheTruckBackByItselfWithALogLine) {
    // Taken before the truck is moved, so an earlier log line cannot satisfy the search.
    const std::size_t cursor = Log::Capture().Next();
    // Placed level and at the lane's yaw of 90, so the position alone is the mishap. The truck has
    // 1.2 s to be brought back.
    RunScript(Place(GetParam().at, {0, 90, 0}) + "wait 1.2\n");
    EXPECT_TRUE(Log::Capture().Contains(std::string("[TruckRecovery] The truck was ") + GetParam().why, cursor));
    EXPECT_EQ(recovery->recoveries, 1);
    RunScript("frames 3\n");
    ExpectOnTheEastboundLane();
    // Back in the world, it stays: no second recovery.
    engine->RunFor(2.0);
    EXPECT_EQ(recovery->recoveries, 1);
}

// The three points share the lane's z of 2.5, which lets one check serve them. At -4 and at -400
// the truck is below the road in both cases, yet the reason logged differs with the depth.
INSTANTIATE_TEST_SUITE_P(
    Mishaps, AutomaticRecovery,
    ::testing::Values(Mishap{"UnderTheRoad", {-1700, -4, 2.5f}, "below the ground"},
                      Mishap{"FarBelowTheWorld", {-1700, -400, 2.5f}, "falling out of the world"},
                      // Off the end of the highway, where the ground ends: it would fall for ever.
                      Mishap{"BeyondTheMapsEdge", {-2700, 1, 2.5f}, "beyond the edge of the map"}),
    [](const auto& info) { return std::string(info.param.name); });

// A truck thrown onto its roof in a crash lay there for good: no pedal rights it.
TEST_F(Recovery, ATruckLyingStillOnItsRoofIsRightedAfterFiveSeconds) {
    const std::size_t cursor = Log::Capture().Next();
    // A roll of 180 degrees drops it on its roof from 2 m. After 3 s nothing may have happened;
    // the further 3 s make 6, past the five-second limit.
    RunScript(Place({-1700, 2, 25}, {0, 90, 180}) + "wait 3\n");
    ASSERT_LT(Vector3::Dot(truck->transform()->up(), Vector3::up), 0.0f) << "on its roof";
    EXPECT_EQ(recovery->recoveries, 0) << "a moment on its roof is not yet a mishap";
    RunScript("wait 3\nframes 3\n");
    EXPECT_TRUE(Log::Capture().Contains("[TruckRecovery] The truck was lying on its side or roof", cursor));
    EXPECT_EQ(recovery->recoveries, 1);
    ExpectOnTheEastboundLane();
}

TEST_F(Recovery, ATruckOnTheRoadIsLeftAlone) {
    engine->RunFor(3.0);
    EXPECT_EQ(recovery->recoveries, 0);
}

TEST_F(Recovery, TheWalkingDriverBelowTheGroundIsBroughtBackToTheRoad) {
    RunScript("click CanvasOffline/PanelKontrol/ButtonWalk\nframes 5\n");
    GameObject* driver = recovery->Driver;
    ASSERT_TRUE(driver && driver->activeInHierarchy());
    ASSERT_FALSE(driver->transform()->IsChildOf(truck->transform())) << "the driver got out";
    const std::size_t cursor = Log::Capture().Next();
    driver->transform()->SetPosition(truck->transform()->position() + Vector3(0, -5, 6));
    engine->RunFor(1.2);
    EXPECT_TRUE(Log::Capture().Contains("[TruckRecovery] The driver was below the ground", cursor));
    const Vector3 p = driver->transform()->position();
    EXPECT_GT(p.y, -0.6f) << "standing on the ground again";
    EXPECT_LT(p.y, 0.6f);
    // The lane is looked up from where the driver ended, so this asks for being on some lane, not
    // a given one. The distance is taken in x and z, as the height is checked above.
    auto lane = TruckRecovery::NearestLane(p);
    ASSERT_TRUE(lane);
    EXPECT_LT(Vector2(p.x - lane->position.x, p.z - lane->position.z).magnitude(), 0.5f);
}

class OnlineRecovery : public OnlinePlayFixture {};

TEST_F(OnlineRecovery, ResetTruckPutsTheRoomsTruckOnTheNearestLaneToo) {
    OnlineManager* online = OpenRoom("Konvoi");
    ASSERT_NE(online, nullptr);
    GameObject* truck = online->Player;
    ASSERT_TRUE(Active("CanvasOnline/PanelKontrol/ButtonReset"));
    const Vector3 field{40, 2, -150};
    truck->transform()->SetPositionAndRotation(field, Quaternion::Euler(0, 30, 70));
    // The condition is never met, so the run uses up its limit of 60 and the truck has time to
    // drop in the field.
    Run([] { return false; }, 60);
    // Taken before the tap: afterwards the nearest lane would be found from the new place, and a
    // reset to the wrong lane would pass.
    auto lane = TruckRecovery::NearestLane(truck->transform()->position());
    ASSERT_TRUE(lane);
    ASSERT_TRUE(Tap("CanvasOnline/PanelKontrol/ButtonReset"));
    Run([] { return false; }, 3);
    const Vector3 p = truck->transform()->position();
    EXPECT_LT(Vector2(p.x - lane->position.x, p.z - lane->position.z).magnitude(), 0.5f);
    // Compared with the lane's own yaw, as the lane here is whichever is nearest, not the one at a
    // fixed 90 of the offline tests.
    EXPECT_LT(std::fabs(Mathf::DeltaAngle(truck->transform()->eulerAngles().y, lane->yaw)), 2.0f);
    EXPECT_LT(std::fabs(Mathf::DeltaAngle(truck->transform()->eulerAngles().z, 0.0f)), 2.0f) << "upright";
    EXPECT_LT(truck->GetComponent<Rigidbody>()->velocity().magnitude(), 0.5f);
    EXPECT_EQ(truck->GetComponent<TruckRecovery>()->recoveries, 1);
}

}  // namespace
}  // namespace kv::test
