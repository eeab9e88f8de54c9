// The whole outing through the automation console, as a script drives the game: stop the
// truck, get out, walk round it, dance, get back in and drive away, the camera on each step.
#include "game/character/CharacterManager.h"
#include "game/vehicle/ButtonManager.h"
#include "platform/animation.h"
#include "tests/support/GameFixture.h"

#include <cmath>

namespace kv::test {
namespace {

class OnFootConsoleTest : public GameFixture {
protected:
    Vector3 DriverAt() const { return manager->transform()->position(); }
    Vector3 CameraAt() const { return At("CameraController/Camera")->transform()->position(); }
    /// Holds a walking key for `seconds`, adding the distance walked to `walked`.
    void Walk(const char* key, double seconds) {
        RunScript(std::string("keydown ") + key);
        for (double t = 0; t < seconds; t += 0.1) {
            Vector3 before = DriverAt();
            RunScript("wait 0.1");
            walked += Vector3::Distance(before, DriverAt());
            EXPECT_LT(Vector3::Distance(CameraAt(), DriverAt()), 7.5f) << "the camera stays with the driver";
            EXPECT_GT(Vector3::Distance(CameraAt(), DriverAt()), 2.0f);
        }
        RunScript(std::string("keyup ") + key);
    }
    /// The driver's place in the truck's frame.
    Vector3 InTruck(Vector3 world) const { return truck->transform()->InverseTransformPoint(world); }

    GameObject* truck = nullptr;
    CharacterManager* manager = nullptr;
    float walked = 0.0f;
};

TEST_F(OnFootConsoleTest, StopGetOutWalkRoundTheTruckDanceGetBackInAndDriveAway) {
    RunScript("pref set GameType string Offline\npref set CharacterID int 2\nscene Play\nwait 3");
    truck = At("Truck_0");
    ASSERT_NE(truck, nullptr);
    manager = Get<CharacterManager>("Truck_0/Driver");
    ASSERT_NE(manager, nullptr);

    // Drive off, then stop: the get-out button shows only at a standstill.
    RunScript("down CanvasOffline/PanelKontrol/Accelerator\nwait 2\nup CanvasOffline/PanelKontrol/Accelerator");
    EXPECT_FALSE(Active("CanvasOffline/PanelKontrol/ButtonWalk"));
    // Brake down to a standstill (held on, it would back up), then the handbrake.
    auto* buttons = Get<ButtonManager>("Managers/ButtonManager");
    RunScript("down CanvasOffline/PanelKontrol/Brake");
    for (int i = 0; i < 60 && buttons->Speed != 0; ++i) RunScript("wait 0.05");
    RunScript("up CanvasOffline/PanelKontrol/Brake\nclick CanvasOffline/PanelKontrol/HandBrakeOn\nwait 1");
    ASSERT_TRUE(Active("CanvasOffline/PanelKontrol/ButtonWalk"));
    auto out = RunScript("click CanvasOffline/PanelKontrol/ButtonWalk\nframes 2\nget Driver");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]["hit"], true);
    EXPECT_EQ(out[1]["tag"], "Player") << "the driver is a root object now, tagged as the player";
    ASSERT_FALSE(manager->Driving);
    EXPECT_LT(Vector3::Distance(CameraAt(), DriverAt()), 7.5f);

    // Round the truck, keys relative to the camera that looks along the truck: ahead, across
    // the front, down the far side, across the back, up to the door again.
    Walk("W", 1.0);
    Walk("D", 1.8);
    Walk("S", 3.4);
    Walk("A", 1.8);
    Walk("W", 1.6);
    for (int i = 0; i < 40 && !manager->SensorButtonDriving; ++i) {
        Vector3 local = InTruck(DriverAt());
        Vector3 door = InTruck(truck->transform()->Find("PersonPoint")->position());
        Vector3 gap = door - local;
        const char* key = std::fabs(gap.z) > std::fabs(gap.x) ? (gap.z > 0 ? "W" : "S") : (gap.x > 0 ? "D" : "A");
        Walk(key, 0.2);
    }
    EXPECT_GE(walked, 20.0f);
    ASSERT_TRUE(manager->SensorButtonDriving) << "back at the door";
    Vector3 local = InTruck(DriverAt());
    EXPECT_LT(local.x, -1.2f) << "beside the truck, not inside it";
    EXPECT_TRUE(Active("CanvasOffline/PanelWalk/ButtonRide"));

    auto danced = RunScript("click CanvasOffline/PanelWalk/ButtonDance2\nframes 2\nget Driver");
    ASSERT_EQ(danced.size(), 2u);
    EXPECT_EQ(manager->animator->GetCurrentStateName(), "Dance 2");
    EXPECT_NE(danced[1].dump().find("Dance 2"), std::string::npos) << "get shows the emote";

    Vector3 parked = truck->transform()->position();
    RunScript("click CanvasOffline/PanelWalk/ButtonRide\nwait 1");
    ASSERT_TRUE(manager->Driving);
    EXPECT_EQ(manager->transform()->parent(), truck->transform());
    EXPECT_TRUE(Active("CanvasOffline/PanelKontrol"));
    RunScript("click CanvasOffline/PanelKontrol/HandBrakeOff\ndown CanvasOffline/PanelKontrol/Accelerator\nwait 4\n"
              "up CanvasOffline/PanelKontrol/Accelerator");
    EXPECT_GT(Vector3::Distance(parked, truck->transform()->position()), 10.0f) << "driven away";
    EXPECT_EQ(manager->transform()->localPosition(), manager->myPosition) << "with the driver in the seat";
    EXPECT_LT(Vector3::Distance(CameraAt(), truck->transform()->position()), 25.0f) << "the chase view follows the truck";
}

}  // namespace
}  // namespace kv::test
