// The rig's six views on a hand-moved truck: where each puts the camera after a reset and after a
// second of driving, the mode cycle, a new target, the orbit view against a wall, and the touches.
#include "content/ui/UiFactory.h"
#include "engine/input/Gamepads.h"
#include "engine/input/Keyboard.h"
#include "engine/input/TouchScreen.h"
#include "game/cameras/CameraController.h"
#include "game/vehicle/VehicleView.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/vehicle_physics.h"
#include "tests/support/SceneFixture.h"

namespace kv::test {
namespace {

using Mode = CameraController::Mode;

// A truck the test moves by hand: a kinematic body with a box, a view centre 2 m up, an eye
// point in the cab.
struct Truck {
    GameObject* root;
    VehicleView* view;
};

// The box is centred 1.5 m up and is 3 m high, so it stands on the root's origin, reaching 1.25 m
// to each side and 4 m to front and back. The view centre and the eye point both lie inside it.
// That is why the orbit view has to ignore the truck's own body, and why the cab counts as inside
// a body.
Truck MakeTruck(const std::string& name, Vector3 position, float yaw) {
    auto* root = GameObject::Create(name);
    root->transform()->SetPositionAndRotation(position, Quaternion::Euler(0, yaw, 0));
    auto* body = root->AddComponent<Rigidbody>();
    // Kinematic, so gravity and contacts leave the truck where the test puts it.
    body->SetIsKinematic(true);
    auto* box = root->AddComponent<BoxCollider>();
    box->SetSize({2.5f, 3.0f, 8.0f});
    box->SetCenter({0, 1.5f, 0});
    root->AddComponent<VehicleController>();
    auto* center = GameObject::Create("CenterView", root->transform());
    center->transform()->SetLocalPosition({0, 2, 0});
    auto* eye = GameObject::Create("DriverCam", root->transform());
    eye->transform()->SetLocalPosition({-0.6f, 2.5f, 2.0f});
    auto* view = root->AddComponent<VehicleView>();
    view->centerView = center->transform();
    view->driverView = eye->transform();
    return {root, view};
}

class CameraRig : public SceneFixture {
protected:
    CameraRig() { MakeRig(); }
    // Builds the rig on an inactive object and leaves it so until Start() has set the mode and the
    // player; the rig then wakes with both in place. It overwrites the fixture's pointers, so a
    // test that restarts the engine must call it again before using them.
    void MakeRig() {
        auto* go = GameObject::Create("CameraController");
        go->SetActive(false);
        rig = go->AddComponent<CameraController>();
        auto* cameraObject = GameObject::Create("Camera", go->transform());
        camera = cameraObject->AddComponent<Camera>();
        looks = GameObject::Create("CameraLooks");
        rig->CameraLooks = looks;
        auto* label = GameObject::Create("NoCam");
        noCam = label->AddComponent<Text>();
        rig->NoCam = noCam;
    }
    void Start(Mode mode, Truck& t) {
        rig->mode = mode;
        rig->Player = t.root->transform();
        rig->gameObject()->SetActive(true);
        // The first frame applies the chosen view's reset, so tests can check the pose as soon as
        // Start() returns.
        engine->Tick();
    }
    // Moves the truck forward at `speed` for `seconds`, a frame at a time.
    void Drive(Truck& t, float speed, float seconds) {
        // Adding 0.5 rounds the frame count to the nearest whole number: 1 second gives 60 frames.
        // At 10 m/s each frame moves the truck 1/6 m, 10 m in all. The move comes before the tick,
        // so the rig sees the new position in the same frame. A negative speed backs the truck up
        // along its own heading.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) {
            t.root->transform()->SetPosition(t.root->transform()->position() + t.root->transform()->forward() * speed / 60.0f);
            engine->Tick();
        }
    }
    // Poses are read from the rig's own transform; the Camera component sits on a child object.
    Transform& self() { return *rig->transform(); }
    // The point the views frame is the view centre, 2 m above the truck's root. Only the watching
    // view is checked against the root itself.
    Vector3 aim(Truck& t) { return t.view->centerView->position(); }

    CameraController* rig;
    Camera* camera;
    GameObject* looks;
    Text* noCam;
};

TEST_F(CameraRig, NextCameraModeWrapsAfterTheRoadsideViewAndShowsTheLookButtonsOnlyInTheCab) {
    Truck t = MakeTruck("Truck", {0, 0, 0}, 0);
    Start(Mode::Follow, t);
    // Each row starts in the mode where the previous one ended, and the last returns to Follow, so
    // the table walks the whole cycle once without resetting the rig.
    const std::tuple<Mode, Mode, bool> table[] = {
        {Mode::Follow, Mode::Orbit, false}, {Mode::Orbit, Mode::LookAt, false}, {Mode::LookAt, Mode::Free, false},
        {Mode::Free, Mode::Cinematic, false}, {Mode::Cinematic, Mode::Driver, true}, {Mode::Driver, Mode::Follow, false}};
    for (auto [from, to, looksShown] : table) {
        ASSERT_EQ(rig->mode, from);
        rig->NextCameraMode();
        // The mode changes within the call, but m_prevMode catches up only when a frame runs,
        // hence the tick before the checks.
        engine->Tick();
        EXPECT_EQ(rig->mode, to);
        EXPECT_EQ(rig->m_prevMode, to) << "the new view runs from the next frame";
        EXPECT_EQ(noCam->text(), CameraController::ModeName(to));
        EXPECT_EQ(looks->activeSelf(), looksShown) << CameraController::ModeName(to);
    }

    // The cab button and the chase button, then a rig switched off for walking.
    looks->SetActive(false);
    // No tick follows the button calls, so the mode and the label have to change inside the calls
    // themselves.
    rig->CameraSopir();
    EXPECT_EQ(rig->mode, Mode::Driver);
    EXPECT_FALSE(looks->activeSelf()) << "the cab button leaves the look buttons as they are";
    rig->CameraFollow();
    EXPECT_EQ(noCam->text(), "Follow");
    rig->SetEnabled(false);
    // Disabling a component does not stop direct calls to its methods, so NextCameraMode() has to
    // check for itself that the rig is enabled.
    rig->NextCameraMode();
    EXPECT_EQ(rig->mode, Mode::Follow) << "the camera button does nothing while the driver walks";
    rig->SetEnabled(true);
    rig->NextCameraMode();
    EXPECT_EQ(rig->mode, Mode::Orbit);
}

TEST_F(CameraRig, KeyCAndTheTwoControllerButtonsEachMoveToTheNextView) {
    Truck t = MakeTruck("Truck", {0, 0, 0}, 0);
    Start(Mode::Follow, t);
    // Queued input takes effect in the next tick, so each press needs a frame of its own before
    // the mode is read.
    Keyboard::Of(*engine).QueueDown(KeyCode::C);
    engine->Tick();
    EXPECT_EQ(rig->mode, Mode::Orbit);
    // C is released in the same frame as the first controller press, so only the shoulder button
    // can explain the next step.
    Keyboard::Of(*engine).QueueUp(KeyCode::C);
    auto& pads = Gamepads::Of(*engine);
    // The two buttons are pressed on different controllers, so the rig has to listen to every
    // connected pad and not just the first.
    int first = pads.Connect(), second = pads.Connect();
    pads.QueueButton(first, GamepadButton::RightShoulder, true);
    engine->Tick();
    EXPECT_EQ(rig->mode, Mode::LookAt);
    pads.QueueButton(second, GamepadButton::LeftStick, true);
    engine->Tick();
    EXPECT_EQ(rig->mode, Mode::Free);
    // Neither controller button has been released, so this frame tests holding both of them.
    engine->Tick();
    EXPECT_EQ(rig->mode, Mode::Free) << "a held button counts once";
}

// Each view after its reset and after a second of the truck driving 10 m/s east.
TEST_F(CameraRig, EachViewsPoseAfterAResetAndAfterASecondOfAMovingTruck) {
    struct Case {
        Mode mode;
        std::function<void(Truck&, Vector3 rigBefore)> check;
    };
    // The rig finds its roadside points by tag, so these must exist before Start() runs.
    auto cinematicPoint = [](Vector3 at) {
        auto* p = GameObject::Create("CinematicPoint 1");
        p->SetTag("Cinematic");
        p->transform()->SetPosition(at);
    };
    const Case cases[] = {
        {Mode::Driver,
         [this](Truck& t, Vector3) {
             EXPECT_LT(Vector3::Distance(self().position(), t.view->driverView->position()), 1e-3f);
             // The truck is built with a yaw of 90 degrees, facing east along +x, and the cab view
             // must share that heading.
             EXPECT_NEAR(self().eulerAngles().y, 90.0f, 0.01f);
             EXPECT_FLOAT_EQ(camera->fieldOfView, 75.0f);
             EXPECT_FLOAT_EQ(camera->nearClipPlane, 0.1f);
         }},
        {Mode::Follow,
         [this](Truck& t, Vector3) {
             Vector3 p = aim(t);
             Vector3 offset = self().position() - p;
             EXPECT_NEAR(offset.y, t.view->viewHeight, 1e-3f);
             EXPECT_NEAR(Vector2(offset.x, offset.z).magnitude(), t.view->viewDistance, 1e-3f);
             // The check runs twice, with the truck at x = 0 after the reset and at x = 10 after
             // the drive. This condition keeps the swing test for the second run.
             if (t.root->transform()->position().x > 1.0f) {
                 EXPECT_LT(offset.x, -9.0f) << "swung behind the truck, which drives east";
             }
             // The chase view aims above the view centre by half the view height, not at the
             // centre itself.
             Vector3 look = (p + Vector3::up * t.view->viewHeight * 0.5f - self().position()).normalized();
             // A dot product of 0.9999 between unit vectors allows about 0.8 degrees of aiming
             // error.
             EXPECT_GT(Vector3::Dot(self().forward(), look), 0.9999f);
             EXPECT_FLOAT_EQ(camera->fieldOfView, 55.0f);
         }},
        {Mode::Orbit,
         [this](Truck& t, Vector3) {
             // The sweep stops a near-plane's depth short of the orbit distance even in the open.
             EXPECT_NEAR(Vector3::Distance(self().position(), aim(t)), rig->Orbit.orbitDistance - camera->nearClipPlane, 1e-3f);
             // 2 degrees is the orbit view's lowest pitch, which keeps the camera above the point
             // it circles.
             EXPECT_GE(rig->Orbit.rotationXAxis, 2.0f);
             Vector3 look = (aim(t) - self().position()).normalized();
             EXPECT_GT(Vector3::Dot(self().forward(), look), 0.9999f);
         }},
        {Mode::LookAt,
         [this](Truck& t, Vector3 before) {
             EXPECT_EQ(self().position(), before) << "stays where it stood";
             // Aims at the truck's root, unlike the other views, which aim at or above the view
             // centre.
             Vector3 look = (t.root->transform()->position() - self().position()).normalized();
             EXPECT_GT(Vector3::Dot(self().forward(), look), 0.9999f);
         }},
        {Mode::Free, [this](Truck&, Vector3 before) { EXPECT_EQ(self().position(), before); }},
        {Mode::Cinematic,
         [this](Truck& t, Vector3) {
             // Seen from above, this point is about 36 m from the truck at the start and 28 m
             // after the drive, against 200 m and 210 m for the other. The far one is created
             // first, so simply taking the first point would fail.
             EXPECT_EQ(self().position(), Vector3(30, 5, 20)) << "the point nearest the truck";
             Vector3 look = (aim(t) - self().position()).normalized();
             EXPECT_GT(Vector3::Dot(self().forward(), look), 0.9999f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CameraController::ModeName(c.mode)));
        // Every case gets a new engine. The check lambdas capture the fixture and not its
        // pointers, so they read the rig that MakeRig() builds afterwards.
        StartEngine(nullptr);
        cinematicPoint({-200, 5, 0});
        cinematicPoint({30, 5, 20});
        MakeRig();  // a fresh rig on the fresh engine
        Truck t = MakeTruck("Truck", {0, 0.5f, 0}, 90);
        // Clear of the truck both before and during the drive: the body starts between x = -4 and
        // 4 and moves away east. The watching view therefore has no reason to step out of a body,
        // and its position can be compared exactly.
        rig->transform()->SetPosition({-6, 4, -6});
        Vector3 before = rig->transform()->position();
        Start(c.mode, t);
        c.check(t, before);
        Drive(t, 10.0f, 1.0f);
        EXPECT_NEAR(t.root->transform()->position().x, 10.0f, 0.01f);
        c.check(t, before);
    }
}

TEST_F(CameraRig, TheChaseViewKeepsItsHeadingWhileTheTruckCreepsOrStandsAndFollowsItWhenItReverses) {
    Truck t = MakeTruck("Truck", {0, 0, 0}, 0);
    Start(Mode::Follow, t);
    Drive(t, 10.0f, 1.0f);
    EXPECT_NEAR(rig->Follow.targetYaw, 0.0f, 0.01f);
    t.root->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // turned on the spot
    // The truck now faces and moves east, yet below the speed threshold the chase heading must
    // stay north.
    Drive(t, 0.9f, 1.0f);
    EXPECT_NEAR(rig->Follow.targetYaw, 0.0f, 0.01f) << "0.9 m/s is standing still";
    // Backing up while facing 90 degrees means travelling towards -90. Three seconds give the
    // heading time to swing round, and DeltaAngle makes 270 and -90 count as equal.
    Drive(t, -8.0f, 3.0f);  // backing up west
    EXPECT_NEAR(Mathf::DeltaAngle(rig->Follow.targetYaw, -90.0f), 0.0f, 5.0f) << "faces the way the truck moves";
}

TEST_F(CameraRig, ANewTargetMidModeReconfiguresEveryViewAndResetsTheRunningOne) {
    Truck a = MakeTruck("TruckA", {0, 0, 0}, 0);
    // Far from A, facing the other way and with its own view distance and height, so a value left
    // over from A shows up in the checks below.
    Truck b = MakeTruck("TruckB", {500, 0, 300}, 180);
    b.view->viewDistance = 14;
    b.view->viewHeight = 6;
    Start(Mode::Follow, a);
    Drive(a, 10.0f, 1.0f);
    rig->SetTarget(b.root->transform());
    // A single frame must be enough: the camera has to land at B at once instead of gliding over
    // from A.
    engine->Tick();
    EXPECT_EQ(rig->Follow.centerView, b.view->centerView);
    EXPECT_EQ(rig->Cinematic.centerView, b.view->centerView);
    EXPECT_EQ(rig->Driver.attachTarget, b.view->driverView);
    EXPECT_FLOAT_EQ(rig->Orbit.distance, 14.0f);
    EXPECT_FLOAT_EQ(rig->Follow.height, 6.0f);
    EXPECT_NEAR(Mathf::DeltaAngle(rig->Follow.targetYaw, 180.0f), 0.0f, 0.01f) << "the reset took B's heading";
    EXPECT_EQ(rig->Follow.lastTargetPosition, aim(b)) << "no jump read as a 500 m/s velocity";
    EXPECT_NEAR(self().position().y, aim(b).y + 6.0f, 1e-3f);
    // The camera stands 14 m behind and 6 m above the aim point, so the straight distance is the
    // square root of 196 + 36, about 15.23 m.
    EXPECT_NEAR(Vector3::Distance(self().position(), aim(b)), std::sqrt(14.0f * 14.0f + 36.0f), 1e-2f);
}

TEST_F(CameraRig, TheOrbitViewStaysOnTheTrucksSideOfAWallAndLooksPastTheTrucksOwnBody) {
    Truck t = MakeTruck("Truck", {0, 0, 0}, 0);
    auto* wall = GameObject::Create("Wall");
    wall->AddComponent<BoxCollider>()->SetSize({40, 40, 1});
    // Behind the truck: the orbit view starts looking north from the south.
    wall->transform()->SetPosition({0, 0, -6});
    // The orbit view takes its starting angles from the rig's rotation, so this must be set before
    // Start().
    rig->transform()->SetRotation(Quaternion::Euler(20, 0, 0));
    Start(Mode::Orbit, t);
    engine->TickFrames(30);
    // The wall is 1 m thick and centred at z = -6, so its near face is at -5.5 and the gap is 5.5
    // m. The camera must stand between 4.5 and 5.5 m behind, which is beyond the truck's own tail
    // at 4 m.
    const float wallGap = aim(t).z - (-5.5f);
    float behind = aim(t).z - self().position().z;
    EXPECT_LT(behind, wallGap) << "in front of the wall";
    EXPECT_GT(behind, wallGap - 1.0f) << "pressed against it, not stuck inside the truck";

    rig->cameraCollisions = false;
    engine->Tick();
    // With the sweep off, the distance is the full orbit distance, without the near-plane margin
    // that the sweep takes off.
    EXPECT_NEAR(Vector3::Distance(self().position(), aim(t)), rig->Orbit.orbitDistance, 1e-3f) << "through the wall";
}

// Touches on the screen: drags spin, pinches drive the zoom toward a limit, and nothing reacts
// to a finger that is on the interface.
TEST_F(CameraRig, DragsSpinPinchesStopAtTheirLimitsAndTouchesOnTheInterfaceAreIgnored) {
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    Truck t = MakeTruck("Truck", {0, 0, 0}, 0);
    Start(Mode::Orbit, t);
    auto& screen = TouchScreen::Of(*engine);
    // Moves two fingers evenly about the screen point (960, 540), each `from` and then `to` pixels
    // away from it. Going from 100 to 400 moves each finger 1.25 pixels a frame over 240 frames,
    // and both are lifted at the end so the next gesture starts fresh.
    auto pinch = [&](float from, float to) {
        screen.QueueTouch(0, TouchPhase::Began, {960 - from, 540});
        screen.QueueTouch(1, TouchPhase::Began, {960 + from, 540});
        engine->Tick();
        for (int i = 1; i <= 240; ++i) {
            float gap = from + (to - from) * static_cast<float>(i) / 240.0f;
            screen.QueueTouch(0, TouchPhase::Moved, {960 - gap, 540});
            screen.QueueTouch(1, TouchPhase::Moved, {960 + gap, 540});
            engine->Tick();
        }
        screen.QueueTouch(0, TouchPhase::Ended, {960 - to, 540});
        screen.QueueTouch(1, TouchPhase::Ended, {960 + to, 540});
        engine->Tick();
    };
    pinch(100, 400);  // apart: in
    // The nearest distance is 3 and the farthest 50. Each pair of checks wants the zoom to come
    // close to its limit without passing it.
    EXPECT_GE(rig->Orbit.distance, 3.0f);
    EXPECT_LT(rig->Orbit.distance, 3.05f);
    pinch(400, 100);  // together: out
    EXPECT_LE(rig->Orbit.distance, 50.0f);
    EXPECT_GT(rig->Orbit.distance, 49.5f);

    const float yaw = rig->Orbit.rotationYAxis;
    screen.QueueTouch(0, TouchPhase::Began, {960, 540});
    engine->Tick();
    screen.QueueTouch(0, TouchPhase::Moved, {1060, 540});
    engine->Tick();
    engine->Tick();
    EXPECT_GT(rig->Orbit.rotationYAxis, yaw + 0.5f) << "a drag to the right spins";
    screen.QueueTouch(0, TouchPhase::Ended, {1060, 540});
    // Two seconds of frames let the spin left by the drag die down; otherwise it would still be
    // turning the view when `still` is read.
    engine->TickFrames(120);

    // The same drag on a panel of the interface.
    auto* canvas = ui::MakeCanvas("Canvas", 0);
    // The panel stretches over the whole canvas, so the same touch at (960, 540) now lands on the
    // interface.
    ui::AddImage(ui::MakeStretch("Panel", canvas->transform()), Color::white);
    const float still = rig->Orbit.rotationYAxis;
    screen.QueueTouch(0, TouchPhase::Began, {960, 540});
    engine->Tick();
    screen.QueueTouch(0, TouchPhase::Moved, {1060, 540});
    engine->Tick();
    EXPECT_TRUE(rig->Orbit.uiBlocking);
    engine->Tick();
    EXPECT_NEAR(rig->Orbit.rotationYAxis, still, 0.01f);
}

TEST_F(CameraRig, PitchStaysWithinEachViewsLimits) {
    Truck t = MakeTruck("Truck", {0, 0, 0}, 0);
    Start(Mode::Orbit, t);
    for (float push : {-500.0f, 500.0f}) {
        // Writes the spin speed directly, far beyond what is needed, so that three frames drive
        // the pitch against one limit and then the other.
        rig->Orbit.velocityY = push;
        engine->TickFrames(3);
        EXPECT_GE(rig->Orbit.rotationXAxis, 2.0f);
        EXPECT_LE(rig->Orbit.rotationXAxis, 80.0f);
    }
    rig->mode = Mode::Free;
    // Lets the switch to the free view take place before its spin speed is set. This view may also
    // look up, so its range runs from -80 to 80.
    engine->Tick();
    for (float push : {-500.0f, 500.0f}) {
        rig->Free.velocityY = push;
        engine->TickFrames(3);
        EXPECT_GE(rig->Free.rotationXAxis, -80.0f);
        EXPECT_LE(rig->Free.rotationXAxis, 80.0f);
    }
}

TEST_F(CameraRig, WhileNoCinematicPointSeesTheTruckTheChaseViewStandsIn) {
    // No point at all, then one out of range, then one behind a wall: each time the chase
    // view runs, the mode staying the roadside one; a point in sight takes over again.
    Truck t = MakeTruck("Truck", {0, 0, 0}, 90);
    // Starts far off to the side, so standing behind the truck later can only come from the chase
    // view moving the rig.
    rig->transform()->SetPosition({0, 3, -120});
    Start(Mode::Cinematic, t);
    Drive(t, 10.0f, 1.0f);
    auto behindTheTruck = [&] {
        Vector3 offset = self().position() - aim(t);
        EXPECT_NEAR(Vector2(offset.x, offset.z).magnitude(), t.view->viewDistance, 0.5f);
        EXPECT_LT(offset.x, -5.0f) << "behind the truck, which drives east";
    };
    EXPECT_TRUE(rig->Cinematic.following);
    EXPECT_EQ(rig->mode, Mode::Cinematic);
    behindTheTruck();

    auto point = [&](Vector3 at) {
        auto* p = GameObject::Create("Point");
        p->SetTag("Cinematic");
        p->transform()->SetPosition(at);
        // The rig is already running, so a point made now is added to its list by hand; the tag
        // alone is not relied on.
        rig->Cinematic.cameraPositions.push_back(p->transform());
        return p;
    };
    point({500, 5, 0});  // far beyond the view's range
    auto* wall = GameObject::Create("Wall");
    wall->AddComponent<BoxCollider>()->SetSize({1, 30, 30});
    // The truck is at x = 10 by now. The wall fills x = 24.5 to 25.5 and rises to y = 15, so it
    // cuts the line from the truck to the point at x = 35.
    wall->transform()->SetPosition({25, 0, 0});
    point({35, 5, 0});  // near, but behind the wall
    engine->TickFrames(5);
    EXPECT_TRUE(rig->Cinematic.following);
    behindTheTruck();

    Object::DestroyImmediate(wall);
    // The wall was destroyed at once, so the very next frame's sight test has to find the point
    // clear and leave the chase view.
    engine->Tick();
    EXPECT_FALSE(rig->Cinematic.following);
    EXPECT_EQ(self().position(), Vector3(35, 5, 0)) << "the nearest point that sees the truck";
    Vector3 look = (aim(t) - self().position()).normalized();
    EXPECT_GT(Vector3::Dot(self().forward(), look), 0.9999f);
    EXPECT_EQ(rig->mode, Mode::Cinematic);
    EXPECT_FLOAT_EQ(CameraCinematic::FieldOfViewAt(35.0f), 40.0f);
    // The field of view widens with distance: 105 m more adds 7.5 degrees.
    EXPECT_FLOAT_EQ(CameraCinematic::FieldOfViewAt(140.0f), 47.5f);
}

TEST_F(CameraRig, TheWatchingViewNeverStandsInsideABody) {
    // From the cab (inside the truck's body) the watching view steps out behind the truck; a
    // truck that drives into where it stands pushes it out too.
    Truck t = MakeTruck("Truck", {0, 0, 0}, 0);
    Start(Mode::Driver, t);
    // Without this starting condition the test would prove nothing, since the view would have no
    // body to step out of.
    ASSERT_TRUE(CameraLookAt::InsideBody(self().position())) << "the cab view is inside the truck";
    rig->mode = Mode::LookAt;
    engine->Tick();
    EXPECT_FALSE(CameraLookAt::InsideBody(self().position()));
    // The truck's box ends at z = -4, so anything below that is behind its tail.
    EXPECT_LT(self().position().z, -4.0f) << "behind the truck";
    // Kept as a copy, because self() refers to the live transform and would compare equal to
    // itself.
    const Vector3 stood = self().position();
    engine->TickFrames(10);
    EXPECT_EQ(self().position(), stood) << "in the clear it stays where it stands";
    // Puts the truck's root straight below the camera, with its height left at 0, as if it had
    // driven there.
    t.root->transform()->SetPosition({stood.x, 0, stood.z});
    engine->Tick();
    EXPECT_FALSE(CameraLookAt::InsideBody(self().position()));
    Vector3 look = (t.root->transform()->position() - self().position()).normalized();
    EXPECT_GT(Vector3::Dot(self().forward(), look), 0.9999f);
}

}  // namespace
}  // namespace kv::test
