/*
 * Builds a small scene with one tagged truck, an inactive driver and empty objects for the
 * buttons, then calls ButtonManager directly and checks which objects are active. The truck's
 * VehicleAudio is the input: its Driver and Speed fields are written by hand, so no body has to
 * move. The constructor ends with one tick, so the manager has found the truck before a test body
 * runs.
 */
#include "game/vehicle/ButtonManager.h"
#include "tests/support/SceneFixture.h"

namespace kv::test {
namespace {

class ButtonManagerTest : public SceneFixture {
protected:
    ButtonManagerTest() {
        auto* truck = GameObject::Create("Truck");
        truck->SetTag("Player");
        auto* driver = GameObject::Create("Driver", truck->transform());
        // Starts inactive so that the later check after TombolWalk proves the call switched it on.
        driver->SetActive(false);
        audio = truck->AddComponent<VehicleAudio>();
        audio->Driver = driver;
        manager = GameObject::Create("ButtonManager")->AddComponent<ButtonManager>();
        manager->VehicleController = GameObject::Create("DrivingControls");
        manager->CharacterController = GameObject::Create("WalkingControls");
        manager->tombolTurun = GameObject::Create("TombolTurun");
        manager->tombolNaik = GameObject::Create("TombolNaik");
        manager->tombolCrane = GameObject::Create("TombolCrane");
        engine->Tick();
    }
    VehicleAudio* audio;
    ButtonManager* manager;
};

TEST_F(ButtonManagerTest, FindsTheTruckAndItsDriverAndShowsTheDrivingControls) {
    EXPECT_EQ(manager->Player, GameObject::FindWithTag("Player"));
    EXPECT_EQ(manager->Driver, audio->Driver);
    EXPECT_TRUE(manager->VehicleController->activeSelf());
    EXPECT_FALSE(manager->CharacterController->activeSelf());
}

TEST_F(ButtonManagerTest, TheGetOutButtonShowsOnlyBelowASpeedFigureOfOne) {
    for (auto [figure, shown] : {std::pair{0.9f, true}, std::pair{1.0f, false}, std::pair{25.7f, false}}) {
        audio->Speed = figure;  // as the sound part wrote it in the last physics step
        manager->Update();
        // The figure is cut to a whole number: 0.9 becomes 0 and shows the button, 1.0 becomes 1
        // and hides it, 25.7 becomes 25.
        EXPECT_EQ(manager->Speed, static_cast<int>(figure));
        EXPECT_EQ(manager->tombolTurun->activeSelf(), shown) << figure;
        EXPECT_FALSE(manager->tombolNaik->activeSelf());
    }
}

TEST_F(ButtonManagerTest, WalkSwapsTheControlSetsAtOnceAndRideBringsDrivingBackAfterHalfASecond) {
    manager->TombolWalk();
    EXPECT_TRUE(manager->CharacterController->activeSelf());
    EXPECT_FALSE(manager->VehicleController->activeSelf());
    EXPECT_FALSE(manager->tombolCrane->activeSelf());
    EXPECT_TRUE(manager->Driver->activeSelf());

    manager->TombolRide();
    EXPECT_FALSE(manager->CharacterController->activeSelf());
    EXPECT_TRUE(manager->tombolCrane->activeSelf());
    // The two waits straddle the delay: at 0.45 s the driving controls are still off, at 0.55 s
    // they are on.
    engine->RunFor(0.45);
    EXPECT_FALSE(manager->VehicleController->activeSelf());
    engine->RunFor(0.1);
    EXPECT_TRUE(manager->VehicleController->activeSelf());
}

TEST_F(ButtonManagerTest, LampButtonsWithoutALampSetOnlySaySo) {
    manager->TombolLampu();
    manager->TombolSignalLeft();
    EXPECT_EQ(CountLogged("the truck has no lamp set"), 2);
}

}  // namespace
}  // namespace kv::test
