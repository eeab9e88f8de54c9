// Rectangles through anchors, pivots, scales and the canvas scale.
#include "tests/engine/ui/UiFixture.h"

#include <cmath>

namespace kv::test {
namespace {

// The tolerance is absolute, a thousandth of a unit. EXPECT does not stop the test, so one failure
// can show all four differing values.
void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

void ExpectPoint(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

using Layout = UiFixture;

// The size is the parent's size times the anchor span, plus sizeDelta. The pivot lands on the
// point that lies at the pivot's fraction between the anchors, moved by anchoredPosition, and the
// lower-left corner is that point minus pivot times size.
TEST_F(Layout, AnchorsPivotAndPositionPlaceTheRectInItsParent) {
    // The parent spans x 100..900 and y 200..600 on the screen.
    RectTransform* parent = MakeRect("Parent", root(), {100, 200, 800, 400});
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Rect expected;
    };
    // Off-centre pivot: the anchors meet at (500, 400), so the corner is 500 - 0.25 * 100 = 475
    // and 400 - 0.75 * 40 = 370. Stretched with pivot x 1: the anchors span x 300 to 700, the
    // pivot sits at 700 and the width of 400 reaches back to 300.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {450, 375, 100, 50}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {110, 220, 100, 50}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {790, 530, 100, 50}},
        {"full stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {110, 220, 780, 360}},
        {"horizontal stretch", {0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, 5}, {0, 30}, {100, 405, 800, 30}},
        {"off-centre pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0, 0}, {100, 40}, {475, 370, 100, 40}},
        {"pivot between stretched anchors", {0.25f, 0}, {0.75f, 0}, {1, 0}, {0, 0}, {0, 10}, {300, 200, 400, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* rt = GameObject::Create(c.name, parent->transform())->AddComponent<RectTransform>();
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.anchoredPosition);
        rt->SetSizeDelta(c.sizeDelta);
        ExpectRect(rt->ScreenRect(), c.expected);
        // The local rectangle has the pivot at its origin.
        Rect local = rt->rect();
        // For the off-centre case this gives x -25 and y -30, so the origin lies inside the
        // rectangle.
        EXPECT_NEAR(local.x, -c.pivot.x * c.expected.width, 1e-3f);
        EXPECT_NEAR(local.y, -c.pivot.y * c.expected.height, 1e-3f);
        // The screen position is the pivot, not the corner: 475 + 25 = 500 and 370 + 30 = 400 in
        // the off-centre case.
        ExpectPoint(rt->screenPosition(), {c.expected.x + c.pivot.x * c.expected.width,
                                           c.expected.y + c.pivot.y * c.expected.height});
    }
}

TEST_F(Layout, NestedStretchedPanelsFollowTheirOffsets) {
    auto* panel = GameObject::Create("Panel", root())->AddComponent<RectTransform>();
    panel->SetAnchors(Vector2::zero, Vector2::one);
    // Offsets run from the anchors to the matching corners. On the 1920 x 1080 canvas the panel
    // spans (50, 60) to (1850, 1000), hence 1800 x 940.
    panel->SetOffsetMin({50, 60});
    panel->SetOffsetMax({-70, -80});
    ExpectRect(panel->ScreenRect(), {50, 60, 1800, 940});
    // sizeDelta is offsetMax minus offsetMin: -70 - 50 = -120 and -80 - 60 = -140. With the pivot
    // in the middle, anchoredPosition is their average, (50 - 70) / 2 = -10.
    ExpectPoint(panel->sizeDelta(), {-120, -140});
    ExpectPoint(panel->anchoredPosition(), {-10, -10});
    ExpectPoint(panel->offsetMin(), {50, 60});
    ExpectPoint(panel->offsetMax(), {-70, -80});

    auto* inner = GameObject::Create("Inner", panel->transform())->AddComponent<RectTransform>();
    inner->SetAnchors(Vector2::zero, Vector2::one);
    // The missing 100 x 40 is shared evenly by opposite sides, so the margins are 50 and 20 inside
    // the panel.
    inner->SetSizeDelta({-100, -40});
    ExpectRect(inner->ScreenRect(), {100, 80, 1700, 900});

    auto* corner = GameObject::Create("Corner", inner->transform())->AddComponent<RectTransform>();
    corner->SetAnchors({1, 0}, {1, 0});
    corner->SetPivot({1, 0});
    corner->SetAnchoredPosition({-5, 5});
    corner->SetSizeDelta({200, 100});
    // The inner panel's lower-right corner is (1800, 80). The pivot goes to (1795, 85) and the
    // width of 200 extends left to 1595.
    ExpectRect(corner->ScreenRect(), {1595, 85, 200, 100});

    // Moving one corner of the panel leaves the other in place, and the children follow.
    panel->SetOffsetMax({-20, -80});
    ExpectRect(panel->ScreenRect(), {50, 60, 1850, 940});
    // The panel's right edge moved by 50, and the corner two levels down moved by the same 50.
    ExpectRect(corner->ScreenRect(), {1645, 85, 200, 100});
}

// The scale blends the width ratio and the height ratio as powers: (width / 1920)^(1 - match) *
// (height / 1080)^match. At 0.5 this is the square root of their product, so 2160 x 1080 gives
// sqrt(1.125 * 1).
TEST_F(Layout, CanvasScalesReferenceUnitsToTheScreen) {
    struct Case {
        int width, height;
        float match;
        float scale;
    };
    const Case cases[] = {
        {1920, 1080, 0.5f, 1.0f},
        {1280, 720, 0.5f, 2.0f / 3.0f},
        {3840, 2160, 0.5f, 2.0f},
        {1080, 1080, 0.5f, 0.75f},  // sqrt(1080/1920 * 1080/1080)
        {2160, 1080, 0.5f, std::sqrt(1.125f)},
        {2160, 1080, 0.0f, 1.125f},  // width alone
        {2160, 1080, 1.0f, 1.0f},    // height alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
        // Resolution and match are both set for each case, so nothing carries over from the
        // previous one.
        Screen::SetResolution(c.width, c.height);
        canvas->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f);
        // The canvas's own rectangle equals the screen in pixels, whatever the scale.
        ExpectRect(canvasObject->GetComponent<RectTransform>()->ScreenRect(),
                   {0, 0, static_cast<float>(c.width), static_cast<float>(c.height)});
    }
}

TEST_F(Layout, ElementsOnAScaledCanvasLandInScreenPixels) {
    Screen::SetResolution(1280, 720);
    // Laid out in 1920 x 1080 reference units, top-right corner 30 units in.
    auto* button = GameObject::Create("Button", root())->AddComponent<RectTransform>();
    button->SetAnchors(Vector2::one, Vector2::one);
    button->SetPivot(Vector2::one);
    button->SetAnchoredPosition({-30, -30});
    button->SetSizeDelta({300, 150});
    // The pivot is at (1890, 1050) in reference units, which is (1260, 700) after the scale of
    // 2/3. The size becomes 200 x 100, so the corner is (1060, 600).
    ExpectRect(button->ScreenRect(), {1060, 600, 200, 100});
    // Its own rectangle stays in canvas units.
    ExpectRect(button->rect(), {-300, -150, 300, 150});

    auto* bar = GameObject::Create("Bar", root())->AddComponent<RectTransform>();
    bar->SetAnchors({0, 0}, {1, 0});
    bar->SetPivot({0.5f, 0});
    bar->SetSizeDelta({-60, 90});
    // The width is 1920 - 60 = 1860 units, or 1240 pixels, and the 30 units left on each side
    // become 20 pixels.
    ExpectRect(bar->ScreenRect(), {20, 0, 1240, 60});

    // A nested canvas takes the root's scale.
    auto* nested = button->gameObject()->AddComponent<Canvas>();
    EXPECT_NEAR(nested->scaleFactor(), 2.0f / 3.0f, 1e-6f);
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), canvas);
    canvas->SetSortingOrder(4);
    nested->SetSortingOrder(9);
    EXPECT_EQ(nested->effectiveSortingOrder(), 4);  // draws with the root...
    nested->SetOverrideSorting(true);
    EXPECT_EQ(nested->effectiveSortingOrder(), 9);  // ...until it sorts on its own
    // Adding a canvas to the button and changing its sorting must not scale or move it a second
    // time.
    ExpectRect(button->ScreenRect(), {1060, 600, 200, 100});
}

TEST_F(Layout, LocalScaleActsAboutThePivotAndReachesChildren) {
    RectTransform* corner = MakeRect("Corner", root(), {100, 100, 200, 100});
    corner->transform()->SetLocalScale({2, 2, 1});
    ExpectRect(corner->ScreenRect(), {100, 100, 400, 200});  // grows away from its lower-left pivot

    auto* centred = GameObject::Create("Centred", root())->AddComponent<RectTransform>();
    centred->SetAnchoredPosition({0, 0});
    centred->SetSizeDelta({200, 100});
    centred->transform()->SetLocalScale({0.5f, 1.5f, 1});
    // Half the width and one and a half times the height about (960, 540): 960 - 50 = 910 and 540
    // - 75 = 465.
    ExpectRect(centred->ScreenRect(), {910, 465, 100, 150});

    // A child of the scaled corner is scaled with it.
    RectTransform* child = MakeRect("Child", corner->transform(), {10, 20, 30, 40});
    // Both offset and size are doubled from the parent's corner: 100 + 10 * 2 = 120, 100 + 20 * 2
    // = 140.
    ExpectRect(child->ScreenRect(), {120, 140, 60, 80});

    // A mirrored element keeps a positive rectangle.
    centred->transform()->SetLocalScale({-1, 1, 1});
    ExpectRect(centred->ScreenRect(), {860, 490, 200, 100});
}

// ScreenRect ignores the rotation and keeps the unturned box, while ScreenCorners and the
// positions of children include it.
TEST_F(Layout, RotationTurnsTheCornersButNotTheHitRectangle) {
    auto* wheel = GameObject::Create("Wheel", root())->AddComponent<RectTransform>();
    wheel->SetAnchoredPosition({-560, -240});  // centre at (400, 300)
    wheel->SetSizeDelta({200, 100});
    wheel->transform()->SetLocalEulerAngles({0, 0, 90});  // counter-clockwise on screen

    ExpectRect(wheel->ScreenRect(), {300, 250, 200, 100});
    ExpectPoint(wheel->screenPosition(), {400, 300});
    auto corners = wheel->ScreenCorners();
    // A quarter turn maps an offset (x, y) from the pivot to (-y, x). The lower-left offset (-100,
    // -50) becomes (50, -100), which is (450, 200) on the screen.
    ExpectPoint(corners[0], {450, 200});  // the lower-left corner swung to the lower right
    ExpectPoint(corners[2], {350, 400});

    // A child's pivot follows the parent's rotation.
    auto* knob = GameObject::Create("Knob", wheel->transform())->AddComponent<RectTransform>();
    knob->SetAnchoredPosition({80, 0});
    knob->SetSizeDelta({10, 10});
    // The offset (80, 0) turns into (0, 80), so the knob sits above the centre.
    ExpectPoint(knob->screenPosition(), {400, 380});
}

// Bad resolutions leave the previous values in force. The match value is treated differently: it
// is clamped into range, so 3 becomes 1.
TEST_F(Layout, BadSizesAreRefusedWithAWarning) {
    Screen::SetResolution(0, 720);
    EXPECT_TRUE(Logged("SetResolution(0, 720)"));
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);

    canvas->SetReferenceResolution({0, 1080});
    EXPECT_TRUE(Logged("reference resolution"));
    EXPECT_EQ(canvas->referenceResolution(), (Vector2{1920, 1080}));
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);

    canvas->SetMatchWidthOrHeight(3.0f);
    EXPECT_FLOAT_EQ(canvas->matchWidthOrHeight(), 1.0f);
}

// The parent area is then the screen in pixels, with no reference scaling: 1280 / 2 - 50 = 590 and
// 720 / 2 - 25 = 335.
TEST_F(Layout, AnElementOutsideAnyCanvasIsPlacedOnTheScreenAtScaleOne) {
    Screen::SetResolution(1280, 720);
    auto* loose = GameObject::Create("Loose")->AddComponent<RectTransform>();
    loose->SetSizeDelta({100, 50});
    ExpectRect(loose->ScreenRect(), {590, 335, 100, 50});
}

}  // namespace
}  // namespace kv::test
