#pragma once
// The colour picker widget: a square of hue (across) and saturation (up) with a value slider
// beside it. Pressing or dragging on the square, or moving the slider, raises onColorChanged
// with the new colour; SetColor moves the widget to a colour without raising it. Drawn by the
// interface like any image and slider, so a finger works as well as the mouse.
#include "platform/ui.h"

namespace kv {

class ColorPicker final : public Component, public IPointerDownHandler, public IDragHandler,
                          public IInitializePotentialDragHandler {
public:
    Event<Color> onColorChanged;

    Ref<Image> square;       ///< the hue and saturation picture this component sits on
    Ref<Image> marker;       ///< the chosen point on the square
    Ref<Slider> valueSlider; ///< brightness, 0..1
    Ref<Image> preview;      ///< a swatch of the colour

    /// A picker of `size` canvas units (the square; the slider and swatch go below it) under
    /// `parent`, its object named `name`.
    static ColorPicker* Create(std::string name, Transform* parent, Vector2 anchor, Vector2 position, float size);

    Color color() const;
    /// Moves the square, marker, slider and swatch to `c` (alpha kept); no event.
    void SetColor(Color c);
    float hue() const { return hue_; }
    float saturation() const { return saturation_; }
    float value() const { return value_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void Inspect(Inspector& inspector) override;

    /// h, s, v each 0..1.
    static Color FromHSV(float h, float s, float v, float alpha = 1.0f);
    static void ToHSV(Color c, float& h, float& s, float& v);

private:
    void PickAt(Vector2 screenPosition);
    void Refresh();
    float hue_ = 0.0f, saturation_ = 0.0f, value_ = 1.0f, alpha_ = 1.0f;

    static constexpr auto inspected = InspectList(
        InspectField("valueSlider", &ColorPicker::valueSlider),
        InspectField("hue", &ColorPicker::hue_),
        InspectField("saturation", &ColorPicker::saturation_),
        InspectField("value", &ColorPicker::value_),
        InspectField("square", &ColorPicker::square),
        InspectField("marker", &ColorPicker::marker),
        InspectField("preview", &ColorPicker::preview));
};

}  // namespace kv
