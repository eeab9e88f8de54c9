// Taps on elements by path, as the automation console makes them.
#include "tests/engine/ui/UiFixture.h"

#include <functional>

namespace kv::test {
namespace {

using UiPointerTaps = UiFixture;

// The lamp's tap point is its centre, (200, 150), which lies inside the dialog's 600 x 400
// rectangle, so the dialog takes the click. The result tells whether the target itself was
// reached: it is false here although a click was delivered.
TEST_F(UiPointerTaps, AClickOnACoveredButtonReachesTheCoverInstead) {
    Button* lamp = MakeButton("Lamp", root(), {100, 100, 200, 100});
    Button* dialog = MakeButton("Dialog", root(), {0, 0, 600, 400});  // later: in front
    int lampClicks = 0, dialogClicks = 0;
    lamp->onClick.AddListener([&] { ++lampClicks; });
    dialog->onClick.AddListener([&] { ++dialogClicks; });

    EXPECT_FALSE(UiPointer::Click(lamp->gameObject()));
    EXPECT_EQ(lampClicks, 0);
    EXPECT_EQ(dialogClicks, 1);
    EXPECT_TRUE(Logged("covered by 'Canvas/Dialog'"));

    // The same point reaches the lamp once the cover is inactive, which shows that the cover alone
    // blocked the first click.
    dialog->gameObject()->SetActive(false);
    EXPECT_TRUE(UiPointer::Click(lamp->gameObject()));
    EXPECT_EQ(lampClicks, 1);
}

// `hide` makes the button unreachable in one way, and `reason` is the part of the log message that
// must name that way. `name` becomes part of the test's name, so it must be unique and hold only
// letters, digits or underscores.
struct HiddenCase {
    const char* name;
    std::function<void(Button*)> hide;
    const char* reason;
};
// GoogleTest finds this overload by argument type and uses it to print the parameter; without it
// the struct would be shown as raw bytes.
void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class UiPointerHidden : public UiFixture, public testing::WithParamInterface<HiddenCase> {};

// The background hub fills the screen, so a tap that fell through the hidden button would show up
// in `rec.log`. The panel has no graphic and serves as the parent that two of the cases change.
TEST_P(UiPointerHidden, AHiddenTargetGetsNothingAndNeitherDoesWhatIsBelow) {
    PointerEventHub* background = MakeHub("Background", root(), {0, 0, 1920, 1080});
    HubRecorder rec;
    rec.Attach(background);
    RectTransform* panel = MakeRect("Panel", root(), {0, 0, 1920, 1080});
    Button* button = MakeButton("Horn", panel->transform(), {100, 100, 200, 100});
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    // Everything is built before `hide` runs, so each case differs from a clickable button by one
    // change. The refused press must also leave no state for pointer 0 behind.
    GetParam().hide(button);
    EXPECT_FALSE(UiPointer::Press(button->gameObject()));
    EXPECT_FALSE(UiPointer::Release(button->gameObject()));
    EXPECT_FALSE(UiPointer::Click(button->gameObject()));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(rec.log.empty());
    EXPECT_EQ(events->pointerData(0), nullptr);
    EXPECT_TRUE(Logged(GetParam().reason));
}

// The button's parent is the panel and its root is the canvas object, which is what the parent and
// canvas cases rely on.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiPointerHidden,
    testing::Values(
        HiddenCase{"Inactive", [](Button* b) { b->gameObject()->SetActive(false); }, "it is inactive"},
        HiddenCase{"ParentInactive", [](Button* b) { b->transform()->parent()->gameObject()->SetActive(false); },
                   "it is inactive"},
        HiddenCase{"GraphicDisabled", [](Button* b) { b->GetComponent<Image>()->SetEnabled(false); },
                   "its graphic is disabled"},
        HiddenCase{"CanvasDisabled",
                   [](Button* b) { b->transform()->root()->gameObject()->GetComponent<Canvas>()->SetEnabled(false); },
                   "not under an enabled canvas"},
        HiddenCase{"NestedCanvasDisabled",
                   [](Button* b) { b->transform()->parent()->gameObject()->AddComponent<Canvas>()->SetEnabled(false); },
                   "not under an enabled canvas"},
        HiddenCase{"OutsideAnyCanvas", [](Button* b) { b->transform()->SetParent(nullptr); },
                   "not under an enabled canvas"}),
    [](const testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.name); });

// The hub sits on the button's own object, so both receive the same pointer events. The recorded
// position is the centre: 1700 + 150 / 2 = 1775 and 50 + 300 / 2 = 200.
TEST_F(UiPointerTaps, PressAndReleaseAreSeparateSteps) {
    Button* accel = MakeButton("Accel", root(), {1700, 50, 150, 300});
    PointerEventHub* hub = accel->gameObject()->AddComponent<PointerEventHub>();
    HubRecorder rec;
    rec.Attach(hub);
    int clicks = 0;
    accel->onClick.AddListener([&] { ++clicks; });

    EXPECT_TRUE(UiPointer::Press(accel->gameObject(), 2));
    // The pointer stays down between the two calls, and the click comes only with the release.
    EXPECT_TRUE(events->IsPointerDown(2));
    EXPECT_EQ(accel->currentSelectionState(), Selectable::SelectionState::Pressed);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(UiPointer::Release(accel->gameObject(), 2));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events->pointerData(2), nullptr);  // lifted, like a touch
    EXPECT_EQ(rec.log, (std::vector<std::string>{"down@1775,200#2", "up@1775,200#2", "click@1775,200#2"}));
}

TEST_F(UiPointerTaps, AContainerIsTappedThroughTheElementsInside) {
    // The container has no RectTransform, so the tap point has to come from its children: 300 +
    // 100 / 2 = 350 on both axes.
    GameObject* controls = GameObject::Create("Controls", root());
    Button* horn = MakeButton("Horn", controls->transform(), {300, 300, 100, 100});
    Image* label = MakeImage("Label", horn->transform(), {0, 0, 100, 100});
    // The label covers the whole horn and would take the hit in its place if it stayed a raycast
    // target.
    label->SetRaycastTarget(false);
    int clicks = 0;
    horn->onClick.AddListener([&] { ++clicks; });

    ASSERT_TRUE(UiPointer::TapPoint(controls).has_value());
    EXPECT_EQ(*UiPointer::TapPoint(controls), (Vector2{350, 350}));
    EXPECT_TRUE(UiPointer::Click(controls));
    EXPECT_EQ(clicks, 1);

    // Tapping a child that does not take hits lands on its parent: still inside, still a click.
    EXPECT_TRUE(UiPointer::Click(horn->gameObject()));
    EXPECT_EQ(clicks, 2);
}

// The canvas scale is 1280 / 1920 = 2/3. The right edge is at 1280 - 60 * 2/3 = 1240 and the width
// is 200, so the centre is x = 1140; the bottom is at 40 and the height 200, so y = 140.
TEST_F(UiPointerTaps, TapsLandInScreenPixelsOnAScaledCanvas) {
    Screen::SetResolution(1280, 720);
    auto* rt = GameObject::Create("Brake", root())->AddComponent<RectTransform>();
    rt->SetAnchors({1, 0}, {1, 0});
    rt->SetPivot({1, 0});
    rt->SetAnchoredPosition({-60, 60});
    rt->SetSizeDelta({300, 300});
    Button* brake = rt->gameObject()->AddComponent<Image>()->gameObject()->AddComponent<Button>();
    int clicks = 0;
    brake->onClick.AddListener([&] { ++clicks; });
    EXPECT_EQ(*UiPointer::TapPoint(brake->gameObject()), (Vector2{1140, 140}));
    EXPECT_TRUE(UiPointer::Click(brake->gameObject()));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiPointerTaps, WithoutAnEventSystemOrATargetNothingHappens) {
    Button* button = MakeButton("Button", root(), {0, 0, 100, 100});
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    EXPECT_FALSE(UiPointer::Click(nullptr));
    EXPECT_TRUE(Logged("[UiPointer] Click: no target"));

    events->gameObject()->SetActive(false);
    EXPECT_FALSE(UiPointer::Click(button->gameObject()));
    EXPECT_TRUE(Logged("no enabled EventSystem"));
    EXPECT_EQ(clicks, 0);

    GameObject* bare = GameObject::Create("Bare", root());
    // The event system must be back before the bare object is tapped, or the refusal would be for
    // the missing event system again.
    events->gameObject()->SetActive(true);
    EXPECT_FALSE(UiPointer::Click(bare));
    EXPECT_TRUE(Logged("has no RectTransform"));
}

}  // namespace
}  // namespace kv::test
