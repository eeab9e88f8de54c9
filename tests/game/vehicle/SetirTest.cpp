#include "game/vehicle/Setir.h"
#include "tests/engine/ui/UiFixture.h"

namespace kv::test {
namespace {

// A 400-pixel wheel centred at (1000, 600) of the 1920 x 1080 screen.
class SetirTest : public UiFixture {
protected:
    SetirTest() {
        auto* rt = GameObject::Create("Wheel", root())->AddComponent<RectTransform>();
        rt->SetAnchors(Vector2::zero, Vector2::zero);
        rt->SetAnchoredPosition({1000, 600});
        rt->SetSizeDelta({400, 400});
        image = rt->gameObject()->AddComponent<Image>();
        group = rt->gameObject()->AddComponent<CanvasGroup>();
        wheel = GameObject::Create("Setir")->AddComponent<Setir>();
        wheel->setir = image;
        engine.Tick();
    }
    void Touch(Vector2 p) {
        events->PointerMove(0, p);
        engine.Tick();
    }
    Image* image;
    CanvasGroup* group;
    Setir* wheel;
};

TEST_F(SetirTest, CirclingClockwiseTurnsTheWheelRightAndItReturnsWhenLetGo) {
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
    events->PointerDown(0, {1000, 790});  // straight above the centre
    engine.Tick();
    EXPECT_TRUE(wheel->isPressed());
    Touch({1190, 600});  // a quarter turn clockwise
    engine.Tick();
    EXPECT_NEAR(Setir::wheelAngle, 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_NEAR(image->transform()->localEulerAngles().z, 270.0f, 1e-2f);  // turned clockwise on screen
    Touch({1001, 410});  // on to the bottom: another quarter
    engine.Tick();
    EXPECT_NEAR(Setir::wheelAngle, 180.0f, 0.5f);

    events->PointerUp(0, {1001, 410});
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        engine.Tick();
        seen.push_back(Setir::wheelAngle);
    }
    EXPECT_NEAR(seen[0] - seen[1], 40.0f, 1e-3f);  // 40 degrees a frame back to the middle
    EXPECT_FLOAT_EQ(seen.back(), 0.0f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
}

TEST_F(SetirTest, TheWheelStopsAtItsLock) {
    events->PointerDown(0, {1000, 790});
    engine.Tick();
    // Three and a half clockwise turns in quarter steps: right, bottom, left... the left half
    // turns it on as well.
    const Vector2 points[] = {{1190, 600}, {1001, 410}, {810, 600}, {1000, 790}};
    for (int turn = 0; turn < 14; ++turn) Touch(points[turn % 4]);
    engine.Tick();
    EXPECT_FLOAT_EQ(Setir::wheelAngle, 540.0f);
    EXPECT_FLOAT_EQ(Setir::GetInput(), 1.0f);
}

TEST_F(SetirTest, ADragInsideTheDeadZoneDoesNotTurnButSetsTheStartingAngle) {
    events->PointerDown(0, {1000, 790});
    engine.Tick();
    Touch({1003, 601});  // within 5 pixels of the centre, at about 71.6 degrees
    engine.Tick();
    EXPECT_FLOAT_EQ(Setir::wheelAngle, 0.0f);
    Touch({1190, 600});
    engine.Tick();
    EXPECT_NEAR(Setir::wheelAngle, 90.0f - 71.565f, 1e-2f);  // from the angle seen inside
}

TEST_F(SetirTest, APressWithoutADragKeepsTheWheelHeld) {
    Setir::wheelAngle = 120.0f;
    events->PointerDown(0, {1000, 790});
    events->PointerUp(0, {1000, 790});
    for (int i = 0; i < 5; ++i) engine.Tick();
    EXPECT_TRUE(wheel->isPressed());
    EXPECT_FLOAT_EQ(Setir::wheelAngle, 120.0f);  // no return to centre
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
}

}  // namespace
}  // namespace kv::test
