/*
 * Drives `VehicleInput` through engine ticks and checks the values it writes into
 * `VehicleController`. Input comes from the static fields of `GameInput` and `Setir`, from a
 * motion sensor or, on a remote copy, from the component's own fields; the GameType and Controller
 * preferences and `isMine` decide which is used. Each tick is 0.02 seconds, so the expected
 * numbers are amounts per step.
 */
#include "engine/input/DeviceMotion.h"
#include "game/vehicle/GameInput.h"
#include "game/vehicle/Setir.h"
#include "game/vehicle/VehicleInput.h"
#include "platform/prefs.h"
#include "tests/support/SceneFixture.h"

namespace kv::test {
namespace {

// Puts the network view, the controller and the input component on one truck object. The input
// component is added last, when the other two already exist.
class VehicleInputTest : public SceneFixture {
protected:
    VehicleInputTest() {
        auto* truck = GameObject::Create("Truck");
        view = truck->AddComponent<NetworkView>();
        vehicle = truck->AddComponent<VehicleController>();
        input = truck->AddComponent<VehicleInput>();
    }
    /// Physics steps until `done`, at most `limit`; the count taken.
    int StepsUntil(const std::function<bool()>& done, int limit = 100) {
        // Counting from 1 makes the result include the step on which `done` first holds; -1 means
        // the limit ran out, which matches no expected count.
        for (int i = 1; i <= limit; ++i) {
            engine->Tick(0.02);
            if (done()) return i;
        }
        return -1;
    }
    NetworkView* view;
    VehicleController* vehicle;
    VehicleInput* input;
};

TEST_F(VehicleInputTest, PedalsReachTheirTargetsInFixedSteps) {
    Prefs().SetString("GameType", "Offline");
    engine->Tick(0.02);
    GameInput::accelAmount = 1.0f;
    // Twenty steps to full throttle means 0.05 a step; the brake's ten mean 0.1 and the
    // handbrake's two mean 0.5. The exact comparison with 1 works only if the last step stops on
    // the target.
    EXPECT_EQ(StepsUntil([&] { return vehicle->throttleInput == 1.0f; }), 20);
    GameInput::brakeAmount = 1.0f;
    EXPECT_EQ(StepsUntil([&] { return vehicle->brakeInput == 1.0f; }), 10);
    GameInput::handbrakeAmount = 1.0f;
    EXPECT_EQ(StepsUntil([&] { return vehicle->handbrakeInput == 1.0f; }), 2);
}

TEST_F(VehicleInputTest, SteeringFollowsTheChosenScheme) {
    Prefs().SetString("GameType", "Offline");
    // A full turn of the wheel is 540 degrees, so 270 gives 0.5 at once, with no ramp.
    Setir::wheelAngle = 270.0f;
    engine->Tick(0.02);
    EXPECT_FLOAT_EQ(vehicle->steerInput, 0.5f);  // the wheel, unsmoothed
    Setir::wheelAngle = 540.0f;
    engine->Tick(0.02);
    EXPECT_FLOAT_EQ(vehicle->steerInput, 1.0f);

    Prefs().SetString("Controller", "Arrow");
    GameInput::steerAmount = -1.0f;
    engine->Tick(0.02);
    EXPECT_NEAR(vehicle->steerInput, 0.95f, 1e-6f);  // 0.05 a step from where it was

    Prefs().SetString("Controller", "Tilt");
    DeviceMotion::Of(*engine).ReportSensor({3.0f, 0, 0});
    float before = vehicle->steerInput;
    engine->Tick(0.02);
    EXPECT_NEAR(vehicle->steerInput - before, 0.1f, 1e-6f);
    // Tilt moves 0.1 a step, so from about 1.05 it needs some 20 steps to reach 3, and 40 leave
    // room to show that it stays there.
    for (int i = 0; i < 40; ++i) engine->Tick(0.02);
    EXPECT_FLOAT_EQ(vehicle->steerInput, 3.0f);  // not clamped here
}

TEST_F(VehicleInputTest, WheelValueRoundsToThreeDecimalsHalvesToEven) {
    struct Case {
        float angle, value;
    };
    // 0.27 / 540 is 0.0005, a half that goes to the even 0; 0.81 / 540 is 0.0015 and goes to
    // 0.002. One degree is about 0.00185, which rounds up normally.
    for (auto c : {Case{540, 1.0f}, Case{270, 0.5f}, Case{-540, -1.0f}, Case{0.27f, 0.0f}, Case{0.81f, 0.002f},
                   Case{1.0f, 0.002f}}) {
        Setir::wheelAngle = c.angle;
        EXPECT_FLOAT_EQ(Setir::GetInput(), c.value) << c.angle;
    }
}

TEST_F(VehicleInputTest, WithoutAGameModeNothingIsWritten) {
    GameInput::accelAmount = 1.0f;
    // A value that no ramp would leave in place, so any write shows up, both with the mode unset
    // and with an unknown one.
    vehicle->throttleInput = 0.25f;
    for (int i = 0; i < 30; ++i) engine->Tick(0.02);
    EXPECT_FLOAT_EQ(vehicle->throttleInput, 0.25f);
    Prefs().SetString("GameType", "Sideways");
    for (int i = 0; i < 30; ++i) engine->Tick(0.02);
    EXPECT_FLOAT_EQ(vehicle->throttleInput, 0.25f);
}

TEST_F(VehicleInputTest, ARemoteCopyWritesWhatItReceivesUnchanged) {
    Prefs().SetString("GameType", "Online");
    view->isMine = false;
    GameInput::accelAmount = 1.0f;  // the local controls do not drive it
    for (int i = 0; i < 5; ++i) {
        // Steering changes on every tick, so any smoothing on the remote side would lag behind and
        // fail the comparison.
        input->Steer = -0.3f + 0.1f * static_cast<float>(i);
        input->Accell = 0.7f;
        input->Brake = 0.2f;
        input->Handbrake = 1.0f;
        engine->Tick(0.02);
        EXPECT_FLOAT_EQ(vehicle->steerInput, input->Steer);
        EXPECT_FLOAT_EQ(vehicle->throttleInput, 0.7f);
        EXPECT_FLOAT_EQ(vehicle->brakeInput, 0.2f);
        EXPECT_FLOAT_EQ(vehicle->handbrakeInput, 1.0f);
    }
    view->isMine = true;
    // The throttle starts at the received 0.7 and climbs 0.05 a step, so six ticks cover the
    // missing 0.3.
    for (int i = 0; i < 6; ++i) engine->Tick(0.02);
    EXPECT_FLOAT_EQ(vehicle->throttleInput, 1.0f);  // the owner's copy reads the controls
}

}  // namespace
}  // namespace kv::test
