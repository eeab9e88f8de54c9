// The cinematic node's number, the small follow and orbit cameras, and the cab's look buttons.
#include "game/cameras/CameraFollow.h"
#include "game/cameras/CameraRotate.h"
#include "game/cameras/CinematicNode.h"
#include "game/cameras/MouseOrbit.h"
#include "tests/support/SceneFixture.h"

namespace kv::test {
namespace {

// Runs the small camera components frame by frame on bare game objects and compares their
// positions, head yaw and logged messages with worked values. The expectations depend on frame
// counts, so each check starts from the pose that the ticks before it left.
class SmallCameras : public SceneFixture {};

TEST_F(SmallCameras, ACinematicNodeIsNumberedByTheSecondWordOfItsName) {
    // A result of -1 means no usable number. The second word must be an integer as a whole, so
    // "12b" fails, while -3 keeps its sign and a third word is ignored.
    const std::pair<std::string_view, int> table[] = {
        {"CinematicPoint 12", 12}, {"Point 0 extra", 0}, {"Point -3", -3}, {"CinematicPoint12", -1},
        {"Point twelve", -1},      {"Point 12b", -1},    {"Point ", -1},   {"", -1}};
    for (auto [name, index] : table) EXPECT_EQ(CinematicNode::IndexFromName(name), index) << name;
    auto* node = GameObject::Create("CinematicPoint 7")->AddComponent<CinematicNode>();
    EXPECT_EQ(node->NodeIndex(), 7);
}

TEST_F(SmallCameras, TheFollowCameraMovesAboutEightPercentOfTheWayAFrameAndWithoutATargetLogsAndStays) {
    auto* target = GameObject::Create("Target");
    auto* follow = GameObject::Create("Camera")->AddComponent<CameraFollow>();
    auto* orbit = GameObject::Create("Orbit")->AddComponent<MouseOrbit>();
    orbit->transform()->SetPosition({5, 0, 0});
    // Each component logs once a frame while it has no target, so three frames give three messages
    // of each kind.
    engine->TickFrames(3);
    EXPECT_EQ(CountLogged("Camera target is not set!"), 3);
    EXPECT_EQ(CountLogged("Target object is not set for camera orbit!"), 3);
    EXPECT_EQ(follow->transform()->position(), Vector3::zero);
    EXPECT_EQ(orbit->transform()->position(), Vector3(5, 0, 0));

    follow->target = target->transform();
    // Camera and target both stand at the origin, so this offset is the whole way to go: about
    // 5.83 long, of which one 1/60 s frame covers 5/60, about 0.49.
    const Vector3 wanted{0, 3, -5};
    engine->Tick();
    float share = follow->transform()->position().magnitude() / wanted.magnitude();
    EXPECT_NEAR(share, 5.0f / 60.0f, 1e-4f);
}

TEST_F(SmallCameras, ALookButtonTurnsTheHeadFortyDegreesAndAnEarlyReleaseTurnsItBackToTheCentre) {
    auto* head = GameObject::Create("Head")->AddComponent<CameraRotate>();
    head->KeKanan();
    // At 2 degrees a frame the 40 degrees take 20 frames; the other five show that the head stops
    // there.
    engine->TickFrames(25);
    EXPECT_NEAR(head->HeadYaw(), 40.0f, 1e-3f);
    EXPECT_FALSE(head->isRotating);
    head->NoKanan();
    engine->TickFrames(25);
    EXPECT_NEAR(head->HeadYaw(), 0.0f, 1e-3f);

    head->KeKiri();
    engine->TickFrames(5);  // let go after 10 degrees
    head->NoKiri();
    // Undoing a full 40 degrees from 10 would end at -30, far outside the tolerance of about one
    // degree.
    engine->TickFrames(40);
    EXPECT_NEAR(head->HeadYaw(), 0.0f, 1.01f) << "back at the centre, not past it";
    EXPECT_FALSE(head->isRotating);
}

}  // namespace
}  // namespace kv::test
