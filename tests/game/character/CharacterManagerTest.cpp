// The driver in the offline play scene as the player gets it: seated in the chosen look, out
// beside the door only at a standstill, back in only from the entry zone, the cameras and
// control sets swapping with it.
#include "game/cameras/CameraController.h"
#include "game/character/CharacterCamera.h"
#include "game/character/CharacterController.h"
#include "game/character/CharacterManager.h"
#include "game/vehicle/ButtonManager.h"
#include "platform/physics.h"
#include "tests/support/GameFixture.h"

namespace kv::test {
namespace {

// Opens the offline scene with a stored driver choice, works the truck and driver through taps,
// keys and direct calls, and checks that body, cameras, panels and sounds change together. Open
// must run first, because it loads the scene and fills the pointers the tests use; GetOut then
// needs a truck at rest. State passes from the button manager to the character manager, and the
// entry-zone flag decides whether the driver may return.
class CharacterManagerTest : public GameFixture {
protected:
    void Open(int characterID = 5) {
        // Written before the scene opens, so that the driver finds the choice when it is set up.
        Prefs().SetInt("CharacterID", characterID);
        OpenPlay("Offline");
        engine->RunFor(3.0);  // the truck settles on its wheels
        truck = At("Truck_0");
        ASSERT_NE(truck, nullptr);
        driver = At("Truck_0/Driver");
        ASSERT_NE(driver, nullptr);
        manager = driver->GetComponent<CharacterManager>();
        buttons = Get<ButtonManager>("Managers/ButtonManager");
        rig = Get<CameraController>("CameraController");
        view = Get<CharacterCamera>("CameraController/Camera");
        ASSERT_TRUE(manager && buttons && rig && view);
    }
    // Looked up on every call and read through the truck's hierarchy, so the point follows the
    // truck's present pose.
    Transform* PersonPoint() const { return truck->transform()->Find("PersonPoint"); }
    void GetOut() {
        ASSERT_TRUE(Tap("CanvasOffline/PanelKontrol/ButtonWalk"));
        // The frame after the tap lets the interface and the scripts react before the state is
        // checked.
        engine->Tick();
        ASSERT_FALSE(manager->Driving);
    }

    GameObject* truck = nullptr;
    GameObject* driver = nullptr;
    CharacterManager* manager = nullptr;
    ButtonManager* buttons = nullptr;
    CameraController* rig = nullptr;
    CharacterCamera* view = nullptr;
};

TEST_F(CharacterManagerTest, TheChosenDriverSitsInTheSeatAndStaysThereWhileTheTruckDrives) {
    Open(5);
    EXPECT_TRUE(manager->Driving);
    EXPECT_EQ(manager->CharacterID, 5);
    ASSERT_NE(manager->Character, nullptr);
    EXPECT_EQ(manager->Character->transform()->parent(), driver->transform());
    EXPECT_EQ(driver->transform()->Find("Figure"), nullptr) << "the template's stand-in is gone";
    // While seated the driver has no physics of its own: the body is kinematic and the capsule and
    // walking script are off, so the truck carries it as a child and it cannot push against the
    // cab.
    EXPECT_TRUE(driver->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(driver->GetComponent<CapsuleCollider>()->enabled());
    EXPECT_FALSE(driver->GetComponent<CharacterController>()->enabled());
    EXPECT_EQ(manager->animator->GetCurrentStateName(), "Seated");

    ASSERT_TRUE(UiPointer::Press(At("CanvasOffline/PanelKontrol/Accelerator")));
    engine->RunFor(3.0);
    EXPECT_GT(buttons->Speed, 5);
    EXPECT_EQ(driver->transform()->parent(), truck->transform());
    // An exact match after three seconds of driving shows that the seat offset is held and does
    // not drift with the truck's motion.
    EXPECT_EQ(driver->transform()->localPosition(), manager->myPosition);
    EXPECT_FALSE(Active("CanvasOffline/PanelKontrol/ButtonWalk")) << "no getting out while moving";
    buttons->TombolWalk();  // as a key or a script would, past the hidden button
    EXPECT_TRUE(manager->Driving);
    EXPECT_TRUE(rig->enabled());
    EXPECT_TRUE(Logged("the truck is still moving"));
}

TEST_F(CharacterManagerTest, AStoredDriverIndexOutsideTheListSeatsDriverZero) {
    // With 16 drivers the valid indices are 0 to 15, so -1 and 16 are the nearest values outside
    // on either side. Each pass opens the scene again and so replaces all the fixture's pointers.
    for (int stored : {-1, 16, 99}) {
        SCOPED_TRACE(stored);
        Open(stored);
        EXPECT_EQ(manager->CharacterID, 0);
        ASSERT_NE(manager->Character, nullptr);
        EXPECT_EQ(manager->Character->name(), "Character0");
        EXPECT_TRUE(Logged("Stored CharacterID " + std::to_string(stored) + " is outside the 16 drivers"));
    }
}

TEST_F(CharacterManagerTest, AtAStandstillTheDriverGetsOutUprightBesideTheDoorAndTheCamerasSwap) {
    Open();
    ASSERT_TRUE(Active("CanvasOffline/PanelKontrol/ButtonWalk"));
    GetOut();
    EXPECT_EQ(driver->transform()->parent(), nullptr);
    EXPECT_EQ(driver->tag(), "Player");
    Vector3 at = driver->transform()->position(), door = PersonPoint()->position();
    // Only x and z are compared, as the height is still settling onto the road.
    EXPECT_NEAR(at.x, door.x, 0.05f);
    EXPECT_NEAR(at.z, door.z, 0.05f);
    EXPECT_FALSE(driver->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_TRUE(driver->GetComponent<CapsuleCollider>()->enabled());
    // The rig and the on-foot view move the same camera object, so one must be off while the other
    // is on, or both would place it in the same frame.
    EXPECT_FALSE(rig->enabled());
    EXPECT_TRUE(view->enabled());
    EXPECT_EQ(view->target, driver->transform());
    EXPECT_TRUE(Active("CanvasOffline/PanelWalk"));
    EXPECT_FALSE(Active("CanvasOffline/PanelKontrol"));
    EXPECT_FALSE(Active("Truck_0/Audio")) << "the truck's own sounds stop";
    EXPECT_FALSE(truck->GetComponent<VehicleAudio>()->enabled());

    // The body needs physics steps to land and to be noticed by the entry zone, and the ride
    // button follows from that flag.
    engine->RunFor(1.0);
    EXPECT_TRUE(driver->GetComponent<CharacterController>()->Grounded) << "standing on the road";
    EXPECT_TRUE(manager->SensorButtonDriving) << "beside the door is the entry zone";
    EXPECT_TRUE(Active("CanvasOffline/PanelWalk/ButtonRide"));
    Vector3 eye = At("CameraController/Camera")->transform()->position();
    EXPECT_LT(Vector3::Distance(eye, driver->transform()->position()), 7.0f) << "the camera is on the driver";
    // A second request while already out is refused with a message.
    buttons->TombolWalk();
    EXPECT_TRUE(Logged("the driver is already out"));
}

TEST_F(CharacterManagerTest, FromALeaningTruckTheDriverStillStandsUpright) {
    Open();
    // The lean of 25 degrees is what must disappear on leaving; the yaw of 30 shows that the
    // direction is kept.
    truck->GetComponent<Rigidbody>()->SetRotation(Quaternion::Euler(0, 30, 25));
    engine->Tick();  // the seat step puts the driver into the leaning cab
    // Without a visible lean here, the upright check below would pass without proving anything.
    ASSERT_GT(std::fabs(driver->transform()->eulerAngles().z), 1.0f);
    // Called on the manager itself, so that the lean is tested apart from the walk button and its
    // conditions.
    manager->turunKendaraan();
    Vector3 euler = driver->transform()->eulerAngles();
    EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
    EXPECT_NEAR(euler.z, 0.0f, 1e-3f);
    EXPECT_NEAR(euler.y, PersonPoint()->eulerAngles().y, 0.1f);
    EXPECT_NEAR(driver->transform()->position().x, PersonPoint()->position().x, 0.05f);
}

TEST_F(CharacterManagerTest, TheDriverGetsBackInOnlyFromTheEntryZone) {
    Open();
    GetOut();
    auto* body = driver->GetComponent<Rigidbody>();
    // The offset is turned by the door's rotation, so the 8 m are measured sideways from the door
    // whichever way the truck faces. The 0.2 m lifts the body clear of the road.
    body->SetPosition(PersonPoint()->position() + PersonPoint()->rotation() * Vector3(-8, 0.2f, 0));
    engine->RunFor(0.5);
    EXPECT_FALSE(manager->SensorButtonDriving);
    EXPECT_FALSE(Active("CanvasOffline/PanelWalk/ButtonRide"));
    // The ride button is hidden here, so its handler is called directly to show that the zone is
    // checked there too and not only by the button's visibility.
    buttons->TombolRide();
    EXPECT_FALSE(manager->Driving) << "8 m from the door nobody gets in";
    EXPECT_TRUE(Logged("not at the truck's door"));

    body->SetPosition(PersonPoint()->position() + Vector3(0, 0.2f, 0));
    engine->RunFor(0.5);
    ASSERT_TRUE(manager->SensorButtonDriving);
    ASSERT_TRUE(Tap("CanvasOffline/PanelWalk/ButtonRide"));
    EXPECT_TRUE(manager->Driving);
    // The flag is cleared on boarding; left set, it would still report a driver standing at the
    // door.
    EXPECT_FALSE(manager->SensorButtonDriving);
    EXPECT_TRUE(rig->enabled());
    EXPECT_FALSE(view->enabled());
    EXPECT_EQ(rig->mode, CameraController::Mode::Follow);
    // The on-foot view had moved the camera away from its parent rig, so its local position must
    // return to zero for the rig's follow mode to place it correctly.
    EXPECT_EQ(At("CameraController/Camera")->transform()->localPosition(), Vector3::zero) << "back on the rig";
    EXPECT_FALSE(Active("CanvasOffline/PanelWalk"));
    // The seat is checked after a frame, once the seat step has put the driver in place.
    engine->Tick();
    EXPECT_EQ(driver->transform()->parent(), truck->transform());
    EXPECT_EQ(driver->transform()->localPosition(), manager->myPosition);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_TRUE(Active("Truck_0/Audio"));
    // The panel is still hidden just after boarding, and the half second below covers its delay.
    EXPECT_FALSE(Active("CanvasOffline/PanelKontrol"));
    engine->RunFor(0.5);
    EXPECT_TRUE(Active("CanvasOffline/PanelKontrol")) << "the driving controls come back after half a second";
}

TEST_F(CharacterManagerTest, AnEmotePlaysUntilItEndsOrTheDriverMovesAndAnUnknownOneChangesNothing) {
    Open();
    GetOut();
    engine->RunFor(0.5);
    Animator* animator = manager->animator;
    ASSERT_NE(animator, nullptr);
    manager->PlayDancing(7);
    EXPECT_TRUE(Logged("No emote 7"));
    EXPECT_EQ(animator->GetCurrentStateName(), "Locomotion");

    // Standing still the dance runs to its end; "interrupted" is the stick leaving the centre:
    // the speed or steer blend value past 0.1 ends it for walking at once.
    manager->PlayDancing(1);
    // No frame has run since the call, so the dance state is entered at once.
    EXPECT_EQ(animator->GetCurrentStateName(), "Dance 1");
    engine->RunFor(3.5);
    EXPECT_EQ(animator->GetCurrentStateName(), "Dance 1");
    // The two waits bracket the dance's end between 3.5 and 4.5 seconds.
    engine->RunFor(1.0);
    EXPECT_EQ(animator->GetCurrentStateName(), "Locomotion") << "it ended by itself";

    manager->PlayDancing(3);
    engine->RunFor(0.5);
    ASSERT_EQ(animator->GetCurrentStateName(), "Dance 3");
    Vector3 from = driver->transform()->position();
    // W stays down when this script ends and is released only by the one below, so the driver
    // walks for about 0.8 seconds in all, enough to cover the metre checked at the end.
    RunScript("keydown W\nwait 0.3");
    EXPECT_EQ(animator->GetCurrentStateName(), "Locomotion") << "walking ends the emote";
    EXPECT_GT(animator->GetFloat("speed"), 0.1f);
    RunScript("wait 0.5\nkeyup W");
    EXPECT_GT(Vector3::Distance(from, driver->transform()->position()), 1.0f);
}

}  // namespace
}  // namespace kv::test
