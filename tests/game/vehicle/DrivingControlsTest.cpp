/*
 * Plays the offline drive through its on-screen panel: presses and taps go in at the pedals,
 * selector and handbrake icons, and the outcome is read from the truck's components, the
 * speedometer, the panel's active objects and the recorded sounds. The fixture opens the scene and
 * lets the truck settle, so the tests start from a truck at rest. Widgets are found by their path
 * in the scene, which ties the tests to that hierarchy. Driving values change as frames run, so a
 * test acts, advances the engine and then reads; the handbrake warning is read straight after the
 * press.
 */
#include "engine/audio/AudioRecorder.h"
#include "game/settings/SoundManager.h"
#include "game/vehicle/ButtonManager.h"
#include "game/vehicle/SpeedoMeter.h"
#include "game/vehicle/Transmission.h"
#include "game/vehicle/VehicleInput.h"
#include "tests/support/GameFixture.h"

namespace kv::test {
namespace {

// The offline play scene as the player gets it: the truck on the ground, the driving controls.
class DrivingControlsTest : public GameFixture {
protected:
    // The lookup is not asserted here, since gtest's ASSERT macros return from the function and
    // cannot be used in a constructor; the first test checks it for null.
    DrivingControlsTest() {
        OpenPlay("Offline");
        engine->RunFor(4.0);  // the truck drops onto the ground and settles on its wheels
        truck = GameObject::FindWithTag("Player");
    }
    // Fetched on each call, so it follows truck when a test points that at the truck of a newly
    // opened scene.
    VehicleController* vehicle() const { return truck->GetComponent<VehicleController>(); }
    GameObject* truck = nullptr;
};

TEST_F(DrivingControlsTest, TheSpawnedTruckStandsOnItsSixWheels) {
    ASSERT_NE(truck, nullptr);
    for (const char* name : {"WheelFL_Colliders", "WheelFR_Colliders", "WheelRL_Colliders", "WheelRR_Colliders",
                             "WheelRL2_Colliders", "WheelRR2_Colliders"}) {
        auto* wheel = truck->transform()->Find(name);
        ASSERT_NE(wheel, nullptr) << name;
        EXPECT_TRUE(wheel->gameObject()->GetComponent<WheelCollider>()->isGrounded()) << name;
    }
    EXPECT_LT(truck->GetComponent<Rigidbody>()->velocity().magnitude(), 0.05f);  // rolling out the drop
}

TEST_F(DrivingControlsTest, HoldingTheAcceleratorDrivesAndTheNeedleFollows) {
    auto* speedo = Get<SpeedoMeter>("CanvasOffline/PanelKontrol/Speedometer");
    ASSERT_NE(speedo, nullptr);
    // The needle rests at 505 degrees, but Euler angles are read back within one turn: 505 - 360 =
    // 145.
    EXPECT_NEAR(At("CanvasOffline/PanelKontrol/Speedometer/NeedleSpeed")->transform()->localEulerAngles().z, 145.0f, 0.5f);  // 505
    ASSERT_TRUE(UiPointer::Press(At("CanvasOffline/PanelKontrol/Accelerator")));
    engine->RunFor(6.0);
    EXPECT_GT(vehicle()->speed(), 3.0f);
    // The dial shows the size of the speed times 2.7, so 3 m/s reads 8.1. Both sides are read
    // after the same last frame, which allows a near-exact match.
    EXPECT_FLOAT_EQ(speedo->currentSpeed, std::fabs(vehicle()->speed() * 2.7f));
    EXPECT_LT(speedo->anglespeed, 505.0f);
    auto* buttons = Get<ButtonManager>("Managers/ButtonManager");
    EXPECT_GT(buttons->Speed, 0);
    auto* audio = truck->GetComponent<VehicleAudio>();
    // The sound works from the body's velocity with a factor of 3.2, not the dial's 2.7: at 10 m/s
    // it has 32 where the dial has 27.
    EXPECT_NEAR(audio->Speed, truck->GetComponent<Rigidbody>()->velocity().magnitude() * 3.2f, 0.05f);
    EXPECT_GT(audio->enginePitch, audio->minPitch);
    ASSERT_NE(buttons->tombolTurun, nullptr);
    EXPECT_FALSE(buttons->tombolTurun->activeSelf()) << "no getting out while moving";
    ASSERT_TRUE(UiPointer::Release(At("CanvasOffline/PanelKontrol/Accelerator")));
    ASSERT_TRUE(UiPointer::Press(At("CanvasOffline/PanelKontrol/Brake")));
    // The lowest speed seen is kept, because a brake still held after the stop drives the truck
    // backwards and the final speed could be well away from zero.
    float slowest = vehicle()->speed();
    for (int i = 0; i < 180; ++i) {
        engine->Tick();
        slowest = std::min(slowest, std::fabs(vehicle()->speed()));
    }
    EXPECT_LT(slowest, 0.3f);  // it stops (held on, it would then back up)
}

TEST_F(DrivingControlsTest, TheSelectorAndTheHandbrakeSwitchWhatThePanelShows) {
    auto* transmission = Get<Transmission>("CanvasOffline/PanelKontrol");
    int clicks = 0;
    transmission->onClick.AddListener([&] { ++clicks; });
    ASSERT_TRUE(Tap("CanvasOffline/PanelKontrol/Selector/ButtonR"));
    EXPECT_FALSE(Active("CanvasOffline/PanelKontrol/Accelerator"));
    EXPECT_TRUE(Active("CanvasOffline/PanelKontrol/Reverse"));
    EXPECT_EQ(transmission->ButtonR->color(), Transmission::kSelected);
    EXPECT_EQ(transmission->ButtonD->color(), Transmission::kNotSelected);
    EXPECT_EQ(clicks, 1);

    transmission->tombolWarningHandbrake();  // released: hides the warning, no click
    EXPECT_FALSE(Active("CanvasOffline/PanelKontrol/WarningBrake"));
    EXPECT_EQ(clicks, 1);

    ASSERT_TRUE(Tap("CanvasOffline/PanelKontrol/HandBrakeOn"));
    EXPECT_TRUE(transmission->isHandbrake);
    EXPECT_TRUE(Active("CanvasOffline/PanelKontrol/HandBrakeOff"));
    EXPECT_FALSE(Active("CanvasOffline/PanelKontrol/HandBrakeOn"));
    engine->RunFor(0.1);
    EXPECT_FLOAT_EQ(vehicle()->handbrakeInput, 1.0f);
    transmission->tombolWarningHandbrake();
    EXPECT_TRUE(Active("CanvasOffline/PanelKontrol/WarningBrake"));
    // Three by now: ButtonR, then HandBrakeOn, then the warning call, which clicks with the
    // handbrake on but not with it off.
    EXPECT_EQ(clicks, 3);
    ASSERT_TRUE(Tap("CanvasOffline/PanelKontrol/HandBrakeOff"));
    EXPECT_FALSE(Active("CanvasOffline/PanelKontrol/WarningBrake"));
}

TEST_F(DrivingControlsTest, TheSelectorClicksAndGasAgainstTheHandbrakeShowsTheWarning) {
    ASSERT_TRUE(SoundManager::current && SoundManager::current->clickClip);
    const std::string click = SoundManager::current->clickClip->name();
    AudioRecorder sounds(*engine);
    // The order sets up the rest of the test: ButtonR hides the accelerator, ButtonD brings it
    // back, and HandBrakeOn comes last so that the gas is pressed against a set handbrake.
    // Counting anew before each tap makes a missing or doubled click fail.
    for (const char* button : {"Selector/ButtonR", "Selector/ButtonD", "HandBrakeOn"}) {
        int before = sounds.Count(click);
        ASSERT_TRUE(Tap(std::string("CanvasOffline/PanelKontrol/") + button));
        EXPECT_EQ(sounds.Count(click), before + 1) << button << " clicks through the sound manager";
    }
    EXPECT_FALSE(Active("CanvasOffline/PanelKontrol/WarningBrake"));
    ASSERT_TRUE(UiPointer::Press(At("CanvasOffline/PanelKontrol/Accelerator")));
    EXPECT_TRUE(Active("CanvasOffline/PanelKontrol/WarningBrake")) << "gas with the handbrake on";
    ASSERT_TRUE(UiPointer::Release(At("CanvasOffline/PanelKontrol/Accelerator")));
    ASSERT_TRUE(Tap("CanvasOffline/PanelKontrol/HandBrakeOff"));
    ASSERT_TRUE(UiPointer::Press(At("CanvasOffline/PanelKontrol/Accelerator")));
    EXPECT_FALSE(Active("CanvasOffline/PanelKontrol/WarningBrake")) << "gas with the handbrake off";
}

TEST_F(DrivingControlsTest, AHandbrakeLeftOnShowsOnInTheNextDriveAndTheFirstGasShowsTheHint) {
    ASSERT_TRUE(Tap("CanvasOffline/PanelKontrol/HandBrakeOn"));
    // Back to the play scene, as after the menu: a new drive in the same run of the app.
    OpenPlay("Offline");
    engine->RunFor(2.0);
    // The pointer from the constructor belongs to the scene that was replaced, so the truck has to
    // be looked up again before vehicle() is used.
    truck = GameObject::FindWithTag("Player");
    ASSERT_TRUE(truck);
    EXPECT_FLOAT_EQ(vehicle()->handbrakeInput, 1.0f) << "the handbrake still holds the truck";
    EXPECT_TRUE(Active("CanvasOffline/PanelKontrol/HandBrakeOff")) << "and its icon says so";
    EXPECT_FALSE(Active("CanvasOffline/PanelKontrol/HandBrakeOn"));
    EXPECT_TRUE(Get<Transmission>("CanvasOffline/PanelKontrol")->isHandbrake);
    ASSERT_TRUE(UiPointer::Press(At("CanvasOffline/PanelKontrol/Accelerator")));
    EXPECT_TRUE(Active("CanvasOffline/PanelKontrol/WarningBrake")) << "the first press of the gas";
    ASSERT_TRUE(UiPointer::Release(At("CanvasOffline/PanelKontrol/Accelerator")));
    ASSERT_TRUE(Tap("CanvasOffline/PanelKontrol/HandBrakeOff"));
    engine->RunFor(0.2);
    EXPECT_FLOAT_EQ(vehicle()->handbrakeInput, 0.0f);
    EXPECT_FALSE(Active("CanvasOffline/PanelKontrol/WarningBrake"));
    EXPECT_TRUE(Active("CanvasOffline/PanelKontrol/HandBrakeOn"));
}

TEST_F(DrivingControlsTest, HoldingTheReversePedalAtAStandstillBacksUp) {
    ASSERT_TRUE(Tap("CanvasOffline/PanelKontrol/Selector/ButtonR"));
    ASSERT_TRUE(UiPointer::Press(At("CanvasOffline/PanelKontrol/Reverse")));
    engine->RunFor(4.0);
    // Reverse is gear -1 and the speed carries its sign, so backing up reads below zero here
    // although the dial shows it positive.
    EXPECT_EQ(vehicle()->gear(), -1);
    EXPECT_LT(vehicle()->speed(), -0.5f);
}

TEST_F(DrivingControlsTest, ReversingMovesTheSpeedNeedleAsDrivingForward) {
    auto* speedo = Get<SpeedoMeter>("CanvasOffline/PanelKontrol/Speedometer");
    truck->GetComponent<Rigidbody>()->SetVelocity(truck->transform()->forward() * -10.0f);
    engine->Tick();
    // -10 m/s gives |-10 * 2.7| = 27. The slack of 0.6 is about 0.22 m/s, room for what one frame
    // of physics changes in the velocity that was set.
    EXPECT_NEAR(speedo->currentSpeed, 27.0f, 0.6f);
    truck->GetComponent<Rigidbody>()->SetVelocity(truck->transform()->forward() * 100.0f);
    engine->Tick();
    EXPECT_FLOAT_EQ(speedo->anglespeed, speedo->endAngleSpeed);  // past full scale the needle stays at its end
}

}  // namespace
}  // namespace kv::test
