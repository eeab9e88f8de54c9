// The menu keeps its controls apart: nothing on its panels lies over another control or off the
// screen, at the window sizes players use.
#include "tests/support/GameFixture.h"
#include "tests/support/ScreenLayout.h"

namespace kv::test {
namespace {

class MenuLayout : public GameFixture {
protected:
    ~MenuLayout() override { Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight); }
};

TEST_F(MenuLayout, NoControlOfTheHomeOrTheDriverPanelLiesOverAnother) {
    BootAndWait();
    ASSERT_TRUE(Active("CanvasMenu/HomePanel"));
    EXPECT_EQ(Faults("home"), "");
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonNext"));  // a locked truck: Unlock where Select stood
    engine->Tick();
    ASSERT_TRUE(Active("CanvasMenu/HomePanel/ButtonUnlock"));
    EXPECT_EQ(Faults("home, a locked truck"), "");
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonDriver"));
    engine->Tick();
    ASSERT_TRUE(Active("CanvasMenu/CharacterPanel"));
    EXPECT_EQ(Faults("drivers"), "");
}

}  // namespace
}  // namespace kv::test
