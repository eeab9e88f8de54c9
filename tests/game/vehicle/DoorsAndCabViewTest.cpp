// The doors' swings and groups, the keys and the click; the cab's steering wheel at full lock;
// the mirrors and the driver model by the rig's view.
#include "engine/audio/AudioRecorder.h"
#include "engine/input/Keyboard.h"
#include "game/cameras/CameraController.h"
#include "game/common/PrefKeys.h"
#include "game/settings/SoundManager.h"
#include "game/vehicle/DoorController.h"
#include "game/vehicle/GameInput.h"
#include "game/vehicle/VehicleDoors.h"
#include "game/vehicle/VehicleView.h"
#include "platform/prefs.h"
#include "tests/support/GameFixture.h"

namespace kv {
namespace {

// The truck and the controller have separate builders so that a test can leave the truck out.
// Where both are wanted the truck is made first, because MakeController already runs the
// controller's first tick.
class Doors : public test::SceneFixture {
protected:
    // A truck with six separate door parts, and the interface's door controller.
    void MakeTruck() {
        auto* truck = GameObject::Create("Truck");
        truck->SetTag("Player");
        doors = truck->AddComponent<VehicleDoors>();
        for (Ref<Transform>* part : {&doors->PintuKiri, &doors->PintuDouble1, &doors->PintuDouble2, &doors->PintuKanan,
                                     &doors->PintuAtas, &doors->PintuBawah})
            *part = GameObject::Create("Door", truck->transform())->transform();
    }
    void MakeController() {
        auto* sound = GameObject::Create("SoundManager");
        // Keeps the source from starting anything by itself when the object wakes.
        sound->AddComponent<AudioSource>()->playOnAwake = false;
        auto* manager = sound->AddComponent<SoundManager>();
        // 400 samples at 8000 a second make a click of 0.05 s. The tests count it by the name
        // given here.
        manager->clickClip = AudioClip::Create("Click", std::vector<float>(400, 0.1f), 1, 8000);
        controller = GameObject::Create("CanvasOffline")->AddComponent<DoorController>();
        engine->Tick();
    }
    // Measures how far a door is from a given swing about the axis. The result has no sign, so the
    // direction is tested through the sign of the degrees passed in; with 0 degrees the target is
    // no rotation at all and the result is the distance from shut.
    static float Angle(const Ref<Transform>& door, Vector3 axis, float degrees) {
        return Quaternion::Angle(door->localRotation(), Quaternion::AngleAxis(degrees, axis));
    }

    VehicleDoors* doors = nullptr;
    DoorController* controller = nullptr;
    AudioRecorder recorder{*engine};
};

TEST_F(Doors, EachButtonSwingsItsGroupOpenAndShutTheDoubleDoorsSecondLeafBy165Degrees) {
    MakeTruck();
    MakeController();
    // One door's open position: the signed angle about its own axis, measured from shut.
    struct Swing {
        Ref<Transform> door;
        Vector3 axis;
        float degrees;
    };
    struct Button {
        void (DoorController::*press)();
        std::vector<Swing> swings;
    };
    // The left button moves three parts at once and the others one each. The sign gives the side a
    // part opens to, so the two leaves of the double door turn opposite ways, -75 and 165 degrees.
    const Button table[] = {
        {&DoorController::BukaPintuKiri,
         {{doors->PintuKiri, Vector3::up, 75}, {doors->PintuDouble1, Vector3::up, -75}, {doors->PintuDouble2, Vector3::up, 165}}},
        {&DoorController::BukaPintuKanan, {{doors->PintuKanan, Vector3::up, -75}}},
        {&DoorController::BukaPintuAtas, {{doors->PintuAtas, Vector3::left, -75}}},
        {&DoorController::BukaPintuBawah, {{doors->PintuBawah, Vector3::left, 60}}},
    };
    for (const Button& b : table) {
        DoorController* c = controller;
        (c->*b.press)();
        // The swing takes time, so the check waits and then allows 1 degree instead of asking for
        // an exact arrival.
        engine->RunFor(4.0);
        for (const Swing& s : b.swings) EXPECT_LT(Angle(s.door, s.axis, s.degrees), 1.0f) << s.degrees;
        (c->*b.press)();
        engine->RunFor(4.0);
        for (const Swing& s : b.swings) EXPECT_LT(Angle(s.door, s.axis, 0), 1.0f) << "shut again";
    }
    // Four buttons pressed twice each give the eight clicks.
    EXPECT_EQ(recorder.Count("Click", "PlayOneShot"), 8) << "every press clicks";
    // Only its own group moved: the others stayed shut throughout (checked at the end).
    EXPECT_TRUE(controller->kiri && controller->kanan && controller->atas && controller->bawah);
}

TEST_F(Doors, ASecondPressMidSwingReversesTheDoorFromWhereItIs) {
    MakeTruck();
    MakeController();
    controller->BukaPintuKanan();
    // Stops the 75 degree swing partway; the bounds of 20 and 60 make sure the second press really
    // comes in mid-swing.
    engine->RunFor(0.25);
    const float halfway = Angle(doors->PintuKanan, Vector3::up, 0);
    EXPECT_GT(halfway, 20.0f);
    EXPECT_LT(halfway, 60.0f);
    controller->BukaPintuKanan();
    // Tracks the widest angle over each frame after the reversal, since the final angle alone
    // would not show a door that first swung further open and then came back. The 0.01 leaves room
    // for rounding.
    float widest = halfway;
    for (int i = 0; i < 240; ++i) {
        engine->Tick();
        widest = std::max(widest, Angle(doors->PintuKanan, Vector3::up, 0));
    }
    EXPECT_LT(widest, halfway + 0.01f) << "never swung on toward open";
    EXPECT_LT(Angle(doors->PintuKanan, Vector3::up, 0), 1.0f);
}

TEST_F(Doors, KeysOneToThreePressTheLeftRightAndTopButtonsAndWithoutATruckTheButtonsOnlyClick) {
    MakeController();  // no truck tagged "Player" yet, as online before joining a room
    auto& keys = Keyboard::Of(*engine);
    // Pairs each key with the flag its button turns over, so one loop can press the key and read
    // the matching member.
    const std::pair<KeyCode, bool DoorController::*> table[] = {{KeyCode::Alpha1, &DoorController::rotateKiri},
                                                                 {KeyCode::Alpha2, &DoorController::rotateKanan},
                                                                 {KeyCode::Alpha3, &DoorController::rotateAtas}};
    for (auto [key, wish] : table) {
        keys.QueueDown(key);
        engine->Tick();
        // The release gets a tick of its own, so the key is up again before the next one goes
        // down.
        keys.QueueUp(key);
        engine->Tick();
        EXPECT_TRUE(controller->*wish) << KeyName(key);
    }
    controller->BukaPintuBawah();
    engine->Tick();
    // Three keys and one direct button call make four clicks, even though there is no door to
    // move.
    EXPECT_EQ(recorder.Count("Click", "PlayOneShot"), 4);
    EXPECT_EQ(controller->vehicleDoors, nullptr);
    EXPECT_TRUE(controller->kiri) << "no door list: the targets never turn";
}

// Runs the real offline scene, because the view under test depends on both the truck and the
// camera rig.
class CabView : public test::GameFixture {
protected:
    void Play() {
        // Stored before the scene opens, so the choice of controls is already in place when the
        // scene starts.
        Prefs().SetString(PrefKeys::Controller, "Arrow");
        OpenPlay("Offline");
        truck = GameObject::FindWithTag("Player");
        ASSERT_NE(truck, nullptr);
        view = truck->GetComponent<VehicleView>();
        rig = Get<CameraController>("CameraController");
        ASSERT_NE(rig, nullptr);
    }
    GameObject* truck = nullptr;
    VehicleView* view = nullptr;
    CameraController* rig = nullptr;
};

TEST_F(CabView, TheSteeringWheelTurnsHalfItsSixHundredTwentyDegreeTravelAtFullLockAgainstTheSteering) {
    Play();
    ASSERT_NE(view->steeringWheel, nullptr);
    // The wheel turns about z alone; its resting x and y tilt is kept here and must come back
    // unchanged in each expected rotation.
    const Vector3 rest = view->steeringWheel->localEulerAngles();
    for (float steer : {1.0f, -1.0f, 0.0f}) {
        GameInput::steerAmount = steer;
        // Gives the steering time to reach the lock, and on the last pass to return to the middle.
        engine->RunFor(1.5);
        // A steering amount of 1 expects -310 degrees, half of 620, and -1 expects 310. As a
        // rotation -310 is the same as 50, so this comparison cannot tell one full turn from
        // another; the WheelTurn checks below cover the unwrapped number.
        Quaternion expected = Quaternion::Euler(rest.x, rest.y, -310.0f * steer);
        EXPECT_LT(Quaternion::Angle(view->steeringWheel->localRotation(), expected), 0.5f) << steer;
    }
    // The first argument is the wheels' angle and the second the lock: 35 of 35 gives -310, and
    // -17.5 of 35 is half the lock the other way, so 155. A lock of zero must give 0 and not a
    // division by zero.
    EXPECT_FLOAT_EQ(view->WheelTurn(35, 35), -310.0f);
    EXPECT_FLOAT_EQ(view->WheelTurn(-17.5f, 35), 155.0f);
    EXPECT_FLOAT_EQ(view->WheelTurn(10, 0), 0.0f) << "no lock, no turn";

    // A template without a steering wheel keeps going.
    view->steeringWheel = nullptr;
    // Asks for full lock again, so there is a turn to apply while the steering wheel is null.
    GameInput::steerAmount = 1.0f;
    engine->RunFor(0.2);
}

TEST_F(CabView, TheMirrorsComeOnOnlyInTheCabViewAndAMirrorSettingTurnedOffThereWaitsForTheViewToChange) {
    Prefs().SetInt(PrefKeys::Mirror, 1);
    Play();
    ASSERT_NE(view->Spion, nullptr);
    ASSERT_NE(view->Driver, nullptr);
    struct Step {
        CameraController::Mode mode;
        int mirror;
        bool spion, driver;
    };
    using M = CameraController::Mode;
    // The order matters, as each step starts from the state the last one left. Step three turns
    // the setting off without leaving the cab, so the mirrors stay on; step five enters the cab
    // again with the setting at 0 and they stay off. The driver model is hidden in each cab step,
    // whatever the mirror setting.
    const Step steps[] = {
        {M::Follow, 1, false, true}, {M::Driver, 1, true, false}, {M::Driver, 0, true, false},  // stays on
        {M::Orbit, 0, false, true},  {M::Driver, 0, false, false}, {M::Cinematic, 1, false, true},
    };
    for (const Step& s : steps) {
        Prefs().SetInt(PrefKeys::Mirror, s.mirror);
        rig->SetModeIndex(static_cast<int>(s.mode));
        // The view reacts to the rig on the next frame, so the states are read after a tick.
        engine->Tick();
        EXPECT_EQ(view->Spion->activeSelf(), s.spion) << CameraController::ModeName(s.mode) << " mirror " << s.mirror;
        EXPECT_EQ(view->Driver->activeSelf(), s.driver) << CameraController::ModeName(s.mode);
    }
}

}  // namespace
}  // namespace kv
