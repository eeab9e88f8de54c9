/*
 * Checks the colour picker's conversion between RGB and HSV, then the widget itself under touches
 * and code. The fixture builds an event system, a canvas and a picker, and records each colour the
 * picker raises. Tests read that record to tell changes that notify from those that stay silent.
 */
#include "platform/color_picker.h"
#include "tests/support/SceneFixture.h"

namespace kv::test {
namespace {

// Greys have no definite hue and black has no definite saturation either, so only the RGB values
// after the round trip are compared.
TEST(ColorPickerHsv, RoundTripsThroughHueSaturationValue) {
    const Color colors[] = {Color::red, Color::green, Color::blue, {1, 1, 0, 1}, {0.2f, 0.4f, 0.6f, 1},
                            Color::white, Color::black, {0.486f, 0.486f, 0.486f, 1}};
    for (Color c : colors) {
        float h, s, v;
        ColorPicker::ToHSV(c, h, s, v);
        Color back = ColorPicker::FromHSV(h, s, v);
        EXPECT_NEAR(back.r, c.r, 1e-5f);
        EXPECT_NEAR(back.g, c.g, 1e-5f);
        EXPECT_NEAR(back.b, c.b, 1e-5f);
    }
}

class ColorPickerTest : public SceneFixture {
protected:
    void SetUp() override {
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        picker = ColorPicker::Create("Picker", canvas->transform(), {0.5f, 0.5f}, {0, 100}, 400);
        // Attached before the first tick, so a colour raised during start-up would be recorded too
        // and upset the counts.
        picker->onColorChanged.AddListener([this](Color c) { changes.push_back(c); });
        engine->Tick();
    }
    // Turns fractions of the picker, from its lower left corner, into a screen point.
    Vector2 At(float u, float v) const {
        Rect r = picker->GetComponent<RectTransform>()->ScreenRect();
        return {r.x + u * r.width, r.y + v * r.height - 0.01f};  // the top edge is outside
    }
    ColorPicker* picker = nullptr;
    std::vector<Color> changes;
};

TEST_F(ColorPickerTest, ATouchAndADragRaiseTheColourUnderTheFinger) {
    auto events = EventSystem::current();
    events->PointerDown(3, At(0.0f, 1.0f));  // hue 0, full saturation: red
    events->PointerMove(3, At(1.0f / 3.0f, 1.0f));  // on to green, no threshold to wait for
    events->PointerUp(3, At(1.0f / 3.0f, 1.0f));
    // One change for the press and one for the move; the release at the same place adds none.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(ToColor32(changes[0]), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(ToColor32(changes[1]), (Color32{0, 255, 0, 255}));
}

TEST_F(ColorPickerTest, SettingTheColourMovesTheWidgetWithoutAnEventAndTheSliderDarkens) {
    picker->SetColor({0, 0, 1, 1});
    EXPECT_TRUE(changes.empty());
    EXPECT_NEAR(picker->hue(), 2.0f / 3.0f, 1e-5f);
    // Blue at half value is 127.5 of 255, which rounds to 128. Unlike SetColor, moving the slider
    // raises the event.
    picker->valueSlider->SetValue(0.5f);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(ToColor32(changes[0]), (Color32{0, 0, 128, 255}));
    EXPECT_EQ(ToColor32(picker->preview->color()), (Color32{0, 0, 128, 255}));
}

}  // namespace
}  // namespace kv::test
