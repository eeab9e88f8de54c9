// The driving screen keeps its controls apart: nothing the player sees or taps lies over another
// control, and everything stays on the screen, at the window sizes players use.
#include "game/cameras/CameraController.h"
#include "game/common/PrefKeys.h"
#include "game/horns/BasuriControl.h"
#include "game/vehicle/ButtonManager.h"
#include "game/vehicle/Transmission.h"
#include "tests/support/OnlinePlayFixture.h"
#include "tests/support/ScreenLayout.h"

namespace kv::test {
namespace {

class DrivingScreenLayout : public OnlinePlayFixture {
protected:
    ~DrivingScreenLayout() override { Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight); }

    /// Every horn set unlocked, so that the horn panel shows with all its rows.
    void UnlockHorns() {
        for (const char* set : {"Sirene", "TeloletV3", "TeloletV4", "TeloletViral1", "TeloletViral2", "TeloletViral3"})
            Prefs().SetInt(BasuriControl::UnlockKey(set, 0), PrefKeys::kUnlocked);
    }
    /// The offline driving screen with everything it can show at once: the horn panel, the
    /// handbrake warning and the interface billboard.
    void OpenOffline(const char* scheme) {
        UnlockHorns();
        Prefs().SetString(PrefKeys::Controller, scheme);
        OpenPlay("Offline");
        engine->RunFor(3.0);
        ASSERT_TRUE(Active("CanvasOffline/PanelKontrol"));
        Get<Transmission>("CanvasOffline/PanelKontrol")->warningBrake->SetActive(true);
    }
};

TEST_F(DrivingScreenLayout, NoControlOfTheOfflineDrivingScreenLiesOverAnother) {
    OpenOffline("Steer");
    EXPECT_EQ(Faults("chase view"), "");
    FindObjectOfType<CameraController>()->SetModeIndex(0);
    engine->RunFor(0.2);
    ASSERT_TRUE(Active("CanvasOffline/CameraLooks"));
    EXPECT_EQ(Faults("cab view"), "");
}

TEST_F(DrivingScreenLayout, NoControlOfTheArrowSchemeLiesOverAnother) {
    OpenOffline("Arrow");
    ASSERT_TRUE(Active("CanvasOffline/PanelKontrol/Arrows"));
    EXPECT_EQ(Faults("arrows"), "");
}

TEST_F(DrivingScreenLayout, NoControlOfTheWalkingScreenLiesOverAnother) {
    OpenOffline("Steer");
    Get<ButtonManager>("Managers/ButtonManager")->TombolWalk();
    engine->RunFor(1.0);
    ASSERT_TRUE(Active("CanvasOffline/PanelWalk"));
    ASSERT_FALSE(Active("CanvasOffline/PanelKontrol"));
    EXPECT_EQ(Faults("on foot"), "");
}

TEST_F(DrivingScreenLayout, NoControlOfTheOnlineDrivingScreenLiesOverAnother) {
    ASSERT_NE(OpenRoom("Konvoi"), nullptr);
    ASSERT_TRUE(Run([this] { return Active("CanvasOnline/PanelKontrol") && Active("CanvasOnline/RoomPanel"); }));
    engine->RunFor(1.0);
    EXPECT_EQ(Faults("online"), "");
}

}  // namespace
}  // namespace kv::test
