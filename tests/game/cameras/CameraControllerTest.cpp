/*
 * Checks the camera rig's mode numbers without running a frame: the starting mode, the name of
 * each number, and that a number out of range is logged and changes nothing.
 */
#include "game/cameras/CameraController.h"
#include "tests/support/SceneFixture.h"

namespace kv::test {
namespace {

using Mode = CameraController::Mode;

class CameraControllerTest : public SceneFixture {
protected:
    CameraController* rig = GameObject::Create("CameraController")->AddComponent<CameraController>();
};

TEST_F(CameraControllerTest, StartsInTheChaseViewAndNamesEveryModeAsThePlayerSeesIt) {
    EXPECT_EQ(rig->mode, Mode::Follow);
    const std::pair<Mode, std::string_view> table[] = {{Mode::Driver, "Driver"}, {Mode::Follow, "Follow"},
                                                       {Mode::Orbit, "Orbit"},   {Mode::LookAt, "LookAt"},
                                                       {Mode::Free, "Free"},     {Mode::Cinematic, "Cinematic"}};
    for (int i = 0; i < CameraController::kModeCount; ++i) {
        // Ties each row to its number, so a new mode needs its row at the matching place in the
        // table.
        EXPECT_EQ(static_cast<int>(table[i].first), i);
        EXPECT_EQ(CameraController::ModeName(table[i].first), table[i].second);
    }
}

TEST_F(CameraControllerTest, TheConsoleSetsAModeByNumberAndAnyOtherNumberKeepsTheMode) {
    rig->SetModeIndex(0);
    EXPECT_EQ(rig->mode, Mode::Driver);
    rig->SetModeIndex(5);
    EXPECT_EQ(rig->mode, Mode::Cinematic);
    // -1 and 6 lie just outside 0 to 5. Starting from Cinematic, a -1 clamped to 0 would show as
    // Driver.
    for (int bad : {-1, 6, 1000}) {
        rig->SetModeIndex(bad);
        EXPECT_EQ(rig->mode, Mode::Cinematic) << bad;
    }
    EXPECT_EQ(CountLogged("[CameraController] No camera mode"), 3);
}

}  // namespace
}  // namespace kv::test
