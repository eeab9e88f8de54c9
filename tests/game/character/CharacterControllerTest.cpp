// The driver on foot on real Bullet physics: walking relative to the camera, turning towards
// travel, jumping from the ground only, walls, footsteps, and the on-foot camera.
#include "engine/audio/AudioRecorder.h"
#include "game/character/CharacterCamera.h"
#include "tests/game/character/WalkingFixture.h"

#include <cmath>

namespace kv::test {
namespace {

// Drives a walking character through simulated physics: a test places the body, holds the stick,
// lets the engine run and then reads position, heading and the controller's stored velocity. Cases
// within a test share one body, so each starts by placing it afresh. A second fixture puts the
// on-foot camera on the same scene and sets its axes directly, without going through the stick.
class CharacterControllerTest : public WalkingFixture {
protected:
    // Clears the controller's stored velocity as well as the body's. The controller keeps its last
    // value while it faces more than 90 degrees away from the wanted heading, so a leftover would
    // carry one case's walk into the next.
    void PlaceAt(Vector3 at, float yaw) {
        body->SetPosition(at);
        body->SetRotation(Quaternion::Euler(0, yaw, 0));
        body->SetVelocity(Vector3::zero);
        controller->move = Vector3::zero;
    }
};

TEST_F(CharacterControllerTest, TheStickWalksRelativeToTheCameraAt4MetresASecondFacingTheWayItGoes) {
    struct Case {
        float cameraYaw, x, y, heading;
    } cases[] = {
        {0, 0, 1, 0},       // camera north, stick up: north
        {90, 0, 1, 90},     // camera east, stick up: east
        {0, 1, 0, 90},      // camera north, stick right: east
        {180, -1, 0, 90},   // camera south, stick left: east
        {315, 0, 1, 315},   // camera north-west, stick up: north-west
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "camera " << c.cameraYaw << ", stick " << c.x << "," << c.y);
        camera->transform()->SetEulerAngles({15, c.cameraYaw, 0});
        // Starting 120 degrees off the wanted heading forces a real turn in every case, so a
        // character that merely kept its first heading would fail.
        PlaceAt({0, 0.05f, 0}, c.heading + 120.0f);
        Hold(c.x, c.y);
        // The turn and the run-up happen here, outside the measured second that follows; otherwise
        // they would shorten the distance and bend the path.
        engine->RunFor(1.5);
        EXPECT_NEAR(AngleBetween(Heading(), c.heading), 0.0f, 1.0f);
        Vector3 from = Position();
        engine->RunFor(1.0);
        Vector3 gone = Position() - from;
        gone.y = 0;
        EXPECT_NEAR(gone.magnitude(), 4.0f, 0.15f);
        // x comes first because heading 0 is +z and 90 is +x: a walk of (4, 0, 0) gives atan2(4,
        // 0), which is 90 degrees.
        float way = std::atan2(gone.x, gone.z) * Mathf::Rad2Deg;
        EXPECT_NEAR(AngleBetween(way, c.heading), 0.0f, 1.5f);
        Hold(0, 0);
        engine->RunFor(0.1);
    }
}

TEST_F(CharacterControllerTest, StickDownWhileWalkingNorthTurnsAboutAtTheStationaryRateAndKeepsGoingNorthUntilPast90) {
    PlaceAt({0, 0.05f, 0}, 0.0f);
    Hold(0, 1);
    engine->RunFor(1.0);
    ASSERT_NEAR(controller->move.z, 4.0f, 0.01f);

    Hold(0, -1);
    const float start = Heading();
    // The target lies straight behind, an angle of pi radians, and that angle scales the turn rate
    // over one physics step of 0.02 s.
    const float stationaryStep = Mathf::PI * controller->m_StationaryTurnSpeed * 0.02f;  // 11.3 degrees
    bool firstStepSeen = false;
    float turned = 0.0f;
    for (int frame = 0; frame < 120 && turned < 179.0f; ++frame) {
        Vector3 moveBefore = controller->move;
        engine->Tick();
        turned = std::fabs(AngleBetween(start, Heading()));
        // A frame of 1/60 s is shorter than a physics step, so some frames turn nothing. The first
        // change of heading marks the first step, and the flag keeps later, different steps out of
        // this check.
        if (!firstStepSeen && turned > 0.0f) {
            EXPECT_NEAR(turned, stationaryStep, 0.05f) << "the first step turns at the stationary rate";
            firstStepSeen = true;
        }
        // The band from 90 to 100 degrees is left unchecked as the changeover. Below it the speed
        // must stay at 4 north; above it the value may only fall on its way to -4.
        if (turned < 90.0f) {
            EXPECT_NEAR(controller->move.z, 4.0f, 1e-4f) << "the velocity keeps its last value, turned " << turned;
        } else if (turned > 100.0f) {
            EXPECT_LE(controller->move.z, moveBefore.z + 1e-4f) << "past 90 degrees it follows the new heading";
        }
    }
    ASSERT_TRUE(firstStepSeen);
    engine->RunFor(1.0);
    EXPECT_NEAR(std::fabs(AngleBetween(Heading(), 180.0f)), 0.0f, 1.0f);
    EXPECT_NEAR(controller->move.z, -4.0f, 0.05f) << "and then walks south";
}

TEST_F(CharacterControllerTest, AJumpLeavesOnlyFromTheGround) {
    PlaceAt({0, 0.05f, 0}, 0.0f);
    // The body starts 5 cm up and needs this time to land, as a jump is taken only from the
    // ground.
    engine->RunFor(0.3);
    ASSERT_TRUE(controller->Grounded);
    stick->jumpHeld = true;
    // Two frames last about 0.033 s, longer than one 0.02 s physics step, so at least one step
    // sees the held jump.
    engine->Tick();
    engine->Tick();
    EXPECT_GT(body->velocity().y, 2.5f);
    stick->jumpHeld = false;
    engine->RunFor(0.3);
    ASSERT_FALSE(controller->Grounded);
    // Gravity alone can only lower this speed, so a later reading above it would mean a second
    // push.
    float rising = body->velocity().y;
    float height = Position().y;
    EXPECT_GT(height, 0.3f);

    // In the air a jump does nothing, and the flag stays as the input holds it.
    stick->jumpHeld = true;
    engine->Tick();
    engine->Tick();
    EXPECT_LT(body->velocity().y, rising) << "no second push in the air";
    EXPECT_TRUE(controller->jump);
    stick->jumpHeld = false;
    engine->RunFor(1.0);
    EXPECT_TRUE(controller->Grounded);
    EXPECT_NEAR(Position().y, 0.0f, 0.05f) << "back on the ground, not through it";
}

TEST_F(CharacterControllerTest, AWallStopsTheWalkAndASlantedOneIsSlidAlong) {
    struct Case {
        const char* name;
        float thickness, yaw;
    } cases[] = {{"thin wall ahead", 0.1f, 0.0f}, {"thick wall ahead", 1.0f, 0.0f}, {"wall at 45 degrees", 0.1f, 45.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* wall = Wall("Wall", {0, 0, 3}, {40, 3, c.thickness}, c.yaw);  // longer than the slide
        engine->Tick();
        PlaceAt({0, 0.05f, 0}, 0.0f);
        Hold(0, 1);
        // For a yaw of 45 degrees this is about (-0.71, 0, -0.71), pointing back towards the
        // start.
        const Vector3 normal = Quaternion::Euler(0, c.yaw, 0) * Vector3::back;  // the wall's face towards us
        // Half the thickness moves from the wall's centre to its near face: the 1 m wall ahead has
        // its face at z = 2.5, the 0.1 m one at 2.95.
        const Vector3 face = Vector3(0, 0, 3) + normal * (c.thickness * 0.5f);
        float closest = 10.0f, lowest = 1.0f;
        for (int frame = 0; frame < 180; ++frame) {
            engine->Tick();
            // The minimum over all frames also catches a capsule that enters the wall briefly and
            // is pushed out again, which the final position would hide.
            closest = std::min(closest, Vector3::Dot(Position() - face, normal));
            lowest = std::min(lowest, Position().y);
        }
        // The distance is taken from the capsule's axis, so touching the wall leaves its radius of
        // 0.3; 0.05 is allowed for contact slack.
        EXPECT_GT(closest, 0.3f - 0.05f) << "the capsule never enters the wall";
        EXPECT_GT(lowest, -0.05f) << "nor the ground";
        if (c.yaw != 0.0f) {
            EXPECT_GT(std::fabs(Position().x), 1.0f) << "it slid along the slanted wall";
        }
        Hold(0, 0);
        // Removed at once, so that the next case meets only its own wall.
        Object::DestroyImmediate(wall);
    }
}

TEST_F(CharacterControllerTest, WithTwoFootstepClipsTheyTakeTurns) {
    AudioRecorder recorder(*engine);
    PlaceAt({0, 0.05f, 0}, 0.0f);
    Hold(0, 1);
    engine->RunFor(3.0);
    std::vector<std::string> steps;
    for (const auto& s : recorder.played)
        if (s.kind == "PlayOneShot" && s.source.find("Driver") != std::string::npos) steps.push_back(s.clip);
    ASSERT_GE(steps.size(), 5u);  // a step every 0.45 s of full stick
    // With two clips, no two neighbours being equal is the same as strict alternation, whichever
    // clip comes first.
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_NE(steps[i], steps[i - 1]) << "step " << i;
}

class CharacterCameraTest : public WalkingFixture {
protected:
    CharacterCameraTest() {
        view = camera->AddComponent<CharacterCamera>();
        view->target = driver->transform();
        view->targetOffset = {0, 0.9f, 0};
        // One frame runs with the target set before a test changes the axes.
        engine->Tick();
    }
    CharacterCamera* view = nullptr;
};

TEST_F(CharacterCameraTest, PitchStaysWithinMinus5And45WhateverTheStickDoes) {
    // The cases build on one another: a positive push lowers the pitch, and the last one starts
    // from the 45 reached before it, so 45 - 0.5 gives 44.5.
    for (auto [push, pitch] : {std::pair{100.0f, -5.0f}, std::pair{-100.0f, 45.0f}, std::pair{0.5f, 44.5f}}) {
        view->velocityY = push;
        engine->Tick();
        EXPECT_FLOAT_EQ(view->rotationXAxis, pitch) << push;
        // Euler angles are read back from 0 to 360, so a pitch of -5 appears as 355 and is brought
        // back by subtracting 360.
        EXPECT_NEAR(camera->transform()->eulerAngles().x > 180 ? camera->transform()->eulerAngles().x - 360
                                                                : camera->transform()->eulerAngles().x,
                    pitch, 0.01f);
    }
}

TEST_F(CharacterCameraTest, AWallBetweenCharacterAndCameraBringsTheCameraInFrontOfIt) {
    Wall("Wall", {0, 0, -2.5f}, {10, 5, 0.3f});
    view->rotationXAxis = 10.0f;
    view->rotationYAxis = 0.0f;
    for (auto [mask, inFront] : {std::pair{Physics::DefaultRaycastLayers, true}, std::pair{0, false}}) {
        view->lineOfSightMask = mask;
        engine->RunFor(0.5);
        float z = camera->transform()->position().z;
        if (inFront) {
            // The wall is centred at -2.5 and 0.3 thick, so its face towards the character is at
            // -2.5 + 0.15 = -2.35.
            EXPECT_GT(z, -2.35f) << "on the character's side of the wall";
            EXPECT_LT(z, 0.0f) << "still behind the character";
        } else {
            EXPECT_LT(z, -4.0f) << "a mask without the wall sees through it";
        }
    }
}

}  // namespace
}  // namespace kv::test
