// Toggles, toggle groups and sliders.
#include "tests/engine/ui/UiFixture.h"

#include <limits>

namespace kv::test {
namespace {

using Controls = UiFixture;

// Makes a toggle on an image, which gives the pointer something to hit. If changes is not null,
// each event is appended to it as "Name=on" or "Name=off", so the vector must outlive the events.
Toggle* MakeToggle(const std::string& name, Transform* parent, Rect r, std::vector<std::string>* changes) {
    Toggle* t = UiFixture::MakeImage(name, parent, r)->gameObject()->AddComponent<Toggle>();
    if (changes)
        t->onValueChanged.AddListener([changes, name](bool on) { changes->push_back(name + (on ? "=on" : "=off")); });
    return t;
}

TEST_F(Controls, AClickFlipsAToggleAndTheCheckMarkFollows) {
    std::vector<std::string> changes;
    Toggle* mirror = MakeToggle("Mirror", root(), {0, 0, 100, 100}, &changes);
    Image* check = MakeImage("Check", mirror->transform(), {25, 25, 50, 50});
    // The check mark lies over the toggle's centre. Taking it out of hit testing lets clicks meet
    // the toggle's own image.
    check->SetRaycastTarget(false);
    mirror->SetGraphic(check);
    // The mark is hidden through the alpha of its tint, and assigning it applies the current off
    // state at once.
    EXPECT_EQ(check->tintColor().a, 0.0f);

    EXPECT_TRUE(UiPointer::Click(mirror->gameObject()));
    EXPECT_TRUE(mirror->isOn());
    EXPECT_EQ(check->tintColor().a, 1.0f);
    EXPECT_TRUE(UiPointer::Click(mirror->gameObject()));
    EXPECT_FALSE(mirror->isOn());

    mirror->SetIsOn(false);  // unchanged: no event
    mirror->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(mirror->isOn());
    EXPECT_EQ(check->tintColor().a, 1.0f);
    // Only the two clicks are recorded: neither the unchanged write nor the silent one sent
    // anything, although the silent one did update the mark.
    EXPECT_EQ(changes, (std::vector<std::string>{"Mirror=on", "Mirror=off"}));

    // Blocks the pointer only. The click leaves the toggle on, and the later write from code still
    // works and notifies.
    mirror->SetInteractable(false);
    UiPointer::Click(mirror->gameObject());
    EXPECT_TRUE(mirror->isOn());
    mirror->SetIsOn(false);  // code may still set it
    EXPECT_EQ(changes.back(), "Mirror=off");
}

TEST_F(Controls, AToggleGroupKeepsOneOn) {
    auto* group = GameObject::Create("Quality", root())->AddComponent<ToggleGroup>();
    std::vector<std::string> changes;
    Toggle* low = MakeToggle("Low", group->transform(), {0, 0, 100, 100}, &changes);
    Toggle* high = MakeToggle("High", group->transform(), {200, 0, 100, 100}, &changes);
    // Switched on before it joins, so the group has a toggle on from the start and the first click
    // must replace it.
    low->SetIsOn(true);
    low->SetGroup(group);
    high->SetGroup(group);

    EXPECT_TRUE(UiPointer::Click(high->gameObject()));
    EXPECT_TRUE(high->isOn());
    EXPECT_FALSE(low->isOn());
    EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{high}));

    // The only toggle on cannot be switched off by a click...
    UiPointer::Click(high->gameObject());
    EXPECT_TRUE(high->isOn());
    // The old toggle reports off before the new one reports on. The refused click on the last
    // active toggle sends nothing.
    EXPECT_EQ(changes, (std::vector<std::string>{"Low=on", "Low=off", "High=on"}));

    // ...unless the group allows it.
    group->SetAllowSwitchOff(true);
    UiPointer::Click(high->gameObject());
    EXPECT_FALSE(group->AnyTogglesOn());

    // A toggle that leaves the group is on its own again.
    low->SetIsOn(true);
    // Leaves the group while on. Switching high on afterwards must not touch it, although the
    // group held both before.
    low->SetGroup(nullptr);
    high->SetIsOn(true);
    EXPECT_TRUE(low->isOn());
    EXPECT_TRUE(high->isOn());
}

TEST_F(Controls, SliderValueIsClampedAndRoundedForWholeNumbers) {
    struct Case {
        float min, max;
        bool whole;
        float written, kept;
    };
    // Whole numbers round halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives
    // -2. Where rounding would leave the range, the nearest whole number inside is kept: in
    // 0.5..3.7, 3.6 would round to 4 and becomes 3, and 0.2 becomes 1.
    const Case cases[] = {
        {0, 1, false, 1.5f, 1.0f},     {0, 1, false, -2.0f, 0.0f},   {0, 1, false, 0.3f, 0.3f},
        {0, 10, true, 2.5f, 2.0f},     {0, 10, true, 3.5f, 4.0f},    {0, 10, true, 3.49f, 3.0f},
        {0, 10, true, 11.0f, 10.0f},   {-5, 5, true, -2.5f, -2.0f},  {1000, 5000, true, 1234.6f, 1235.0f},
        {0.5f, 3.7f, true, 0.2f, 1.0f},  // rounding stays inside the range
        {0.5f, 3.7f, true, 3.6f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << (c.whole ? " whole " : " ") << c.written);
        auto* slider = GameObject::Create("Slider", root())->AddComponent<Slider>();
        // For 1000..5000 the minimum passes the default maximum of 1 before the new maximum is
        // set. That passing state must not spoil the final value.
        slider->SetMinValue(c.min);
        slider->SetMaxValue(c.max);
        slider->SetWholeNumbers(c.whole);
        slider->SetValue(c.written);
        EXPECT_FLOAT_EQ(slider->value(), c.kept);
    }
}

TEST_F(Controls, SliderSendsChangesOnlyWhenTheValueChanges) {
    auto* slider = GameObject::Create("Volume", root())->AddComponent<Slider>();
    std::vector<float> sent;
    slider->onValueChanged.AddListener([&](float v) { sent.push_back(v); });
    slider->SetValue(0.5f);
    slider->SetValue(0.5f);
    slider->SetValue(7.0f);  // clamped to 1
    slider->SetValue(1.0f);  // already 1
    slider->SetValueWithoutNotify(0.2f);
    slider->SetMaxValue(0.1f);  // the range shrinks under the value
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    // 0.5 is sent once, 7 arrives as the clamped 1, and the repeated 1 is silent. Shrinking the
    // range moves the silently set 0.2 to 0.1, which counts as a change and is sent. NaN sends
    // nothing.
    EXPECT_EQ(sent, (std::vector<float>{0.5f, 1.0f, 0.1f}));
    EXPECT_FLOAT_EQ(slider->value(), 0.1f);
    EXPECT_TRUE(Logged("value NaN refused"));

    slider->SetMinValue(2.0f);
    slider->SetMaxValue(2.0f);
    // With minimum and maximum both 2, dividing by the range would be a division by zero, so the
    // result is fixed at 0.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.0f);  // an empty range
}

TEST_F(Controls, PressingAndDraggingSetTheSliderFromThePointer) {
    RectTransform* area = MakeRect("Slider", root(), {100, 100, 400, 40});
    // The slider has no fill or handle here; the background is the graphic that the pointer hits.
    MakeImage("Background", area->transform(), {0, 0, 400, 40});
    auto* slider = area->gameObject()->AddComponent<Slider>();
    std::vector<float> sent;
    slider->onValueChanged.AddListener([&](float v) { sent.push_back(v); });

    events->PointerDown(0, {200, 120});
    // (200 - 100) / 400 = 0.25, measured from the slider's left edge.
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    events->PointerMove(0, {201, 120});  // sliders drag at once, without the threshold
    EXPECT_FLOAT_EQ(slider->value(), 0.2525f);
    // The press holds the slider until release, so moves outside its rectangle still count and are
    // clamped to the ends.
    events->PointerMove(0, {700, 300});  // beyond the end, and off the slider
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    events->PointerMove(0, {0, 120});
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    events->PointerUp(0, {0, 120});
    // One change for the press and three for the moves. The release repeats the last position and
    // sends none.
    EXPECT_EQ(sent.size(), 4u);

    slider->SetMinValue(0);
    slider->SetMaxValue(4);
    slider->SetWholeNumbers(true);
    // (260 - 100) / 400 = 0.4, and 0.4 of 4 is 1.6, which rounds to 2.
    events->PointerDown(0, {260, 120});  // 1.6 of 4
    events->PointerUp(0, {260, 120});
    EXPECT_FLOAT_EQ(slider->value(), 2.0f);

    slider->SetDirection(Slider::Direction::RightToLeft);
    // 0.8 of 4 is 3.2, which rounds to 3.
    events->PointerDown(0, {180, 120});  // 0.2 from the left is 0.8 from the right
    events->PointerUp(0, {180, 120});
    EXPECT_FLOAT_EQ(slider->value(), 3.0f);

    slider->SetInteractable(false);
    // Near the right end, where a reversed slider would go to 0, so an accepted press could not
    // pass as 3.
    events->PointerDown(0, {500 - 1, 120});
    events->PointerUp(0, {500 - 1, 120});
    EXPECT_FLOAT_EQ(slider->value(), 3.0f);
}

TEST_F(Controls, AVerticalSliderReadsTheHeight) {
    RectTransform* area = MakeRect("Zoom", root(), {100, 100, 40, 200});
    MakeImage("Background", area->transform(), {0, 0, 40, 200});
    auto* slider = area->gameObject()->AddComponent<Slider>();
    slider->SetDirection(Slider::Direction::BottomToTop);
    // (150 - 100) / 200 = 0.25, counted upwards from the lower edge.
    events->PointerDown(0, {120, 150});
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    events->PointerMove(0, {5000, 150});  // only the height counts
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    events->PointerUp(0, {5000, 150});
    slider->SetDirection(Slider::Direction::TopToBottom);
    events->PointerDown(0, {120, 150});
    // The same point measured from the top: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
}

TEST_F(Controls, SliderMovesItsFillAndHandleAndKeepsTheGripOnTheHandle) {
    RectTransform* sliderRect = MakeRect("Slider", root(), {100, 100, 400, 40});
    MakeImage("Background", sliderRect->transform(), {0, 0, 400, 40});
    // Ties a rectangle to all four edges of its parent. The size delta is then added to the
    // parent's size: zero fills it exactly, and a negative width insets it evenly on both sides.
    auto stretch = [](RectTransform* rt, Vector2 sizeDelta) {
        rt->SetAnchors(Vector2::zero, Vector2::one);
        rt->SetPivot({0.5f, 0.5f});
        rt->SetAnchoredPosition(Vector2::zero);
        rt->SetSizeDelta(sizeDelta);
    };
    RectTransform* fillArea = MakeRect("FillArea", sliderRect->transform(), {});
    stretch(fillArea, Vector2::zero);
    RectTransform* fill = MakeImage("Fill", fillArea->transform(), {})->rectTransform();
    stretch(fill, Vector2::zero);
    RectTransform* handleArea = MakeRect("HandleArea", sliderRect->transform(), {});
    // The area is 20 narrower than the slider, 380 wide, so a handle 20 wide stays within the
    // slider at both ends.
    stretch(handleArea, {-20, 0});  // x 110..490
    RectTransform* handle = MakeImage("Handle", handleArea->transform(), {})->rectTransform();
    stretch(handle, {20, 0});

    auto* slider = sliderRect->gameObject()->AddComponent<Slider>();
    slider->SetFillRect(fill);
    slider->SetHandleRect(handle);
    slider->SetValue(0.5f);
    EXPECT_EQ(fill->anchorMax(), (Vector2{0.5f, 1.0f}));
    // The centre is 110 + 0.5 x 380 = 300, and half the handle's width of 20 puts its left edge at
    // 290.
    EXPECT_NEAR(handle->ScreenRect().x, 290.0f, 1e-3f);

    events->PointerDown(0, {305, 120});  // on the handle, 5 pixels right of its centre
    // A press on the handle must not move it. The distance of 5 from its centre is remembered and
    // subtracted during the drag.
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    events->PointerMove(0, {343, 120});
    EXPECT_NEAR(slider->value(), 0.6f, 1e-5f);  // (343 - 5 - 110) / 380
    events->PointerUp(0, {343, 120});

    // At 0.6 the handle covers 328 to 348, so 148 is off it and no grip distance applies: (148 -
    // 110) / 380 = 0.1.
    events->PointerDown(0, {148, 120});  // beside the handle: jump there
    EXPECT_NEAR(slider->value(), 0.1f, 1e-5f);
    events->PointerUp(0, {148, 120});
    EXPECT_NEAR(fill->anchorMax().x, 0.1f, 1e-5f);

    // A filled image shows the value as its fill amount instead.
    Image* fillImage = fill->GetComponent<Image>();
    fillImage->SetType(Image::Type::Filled);
    slider->SetValue(0.75f);
    EXPECT_FLOAT_EQ(fillImage->fillAmount(), 0.75f);
    // The anchors return to full size. Otherwise the bar would be shortened twice, by its
    // rectangle and by its fill amount.
    EXPECT_EQ(fill->anchorMax(), Vector2::one);
}

TEST_F(Controls, ImageFillStaysValid) {
    Image* image = MakeImage("Gauge", root(), {0, 0, 10, 10});
    image->SetType(Image::Type::Filled);
    image->SetFillAmount(1.5f);
    EXPECT_EQ(image->fillAmount(), 1.0f);
    image->SetFillAmount(-0.5f);
    EXPECT_EQ(image->fillAmount(), 0.0f);
    // Keeps the last valid amount, here 0, and logs the refusal.
    image->SetFillAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(image->fillAmount(), 0.0f);
    EXPECT_TRUE(Logged("fill amount NaN refused"));

    image->SetFillOrigin(3);  // radial 360 has four
    EXPECT_EQ(image->fillOrigin(), 3);
    // Horizontal fill has no origin 3, so changing the method resets the origin to 0 instead of
    // leaving an invalid one.
    image->SetFillMethod(Image::FillMethod::Horizontal);
    EXPECT_EQ(image->fillOrigin(), 0);
    // Refused rather than clamped: the origin stays 0, not 1.
    image->SetFillOrigin(2);
    EXPECT_EQ(image->fillOrigin(), 0);
    EXPECT_TRUE(Logged("fill origin 2 does not exist for Horizontal fill"));
}

}  // namespace
}  // namespace kv::test
