#pragma once
// The on-screen joystick kit: a stick whose knob a finger (or the mouse) drags inside a ring.
// While held, the knob's offset from the ring's centre over the ring's radius is the stick's
// value, -1..1 on each axis (x right, y up), and Input::GetAxis reads it under the stick's two
// axis names (added to what the keyboard and controllers give the same names). Let go, hidden or
// disabled, the knob springs back and the stick gives 0.
#include "platform/engine.h"
#include "platform/ui.h"

#include <string>

namespace kv {

class RectTransform;

/// On the ring: an element with a graphic that takes pointer hits. The knob is a child element
/// that the stick moves.
class OnScreenStick final : public Component,
                            public IPointerDownHandler,
                            public IInitializePotentialDragHandler,
                            public IDragHandler,
                            public IPointerUpHandler {
public:
    std::string horizontalAxis = "HorizontalJoystick";
    std::string verticalAxis = "VerticalJoystick";
    /// Offsets shorter than this fraction of the radius read 0, so a resting thumb stands still.
    float deadZone = 0.08f;
    Ref<RectTransform> knob;

    Vector2 value() const { return value_; }
    bool held() const { return pointer_ >= 0; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnDisable() override;
    void OnDestroy() override;
    void Inspect(Inspector& inspector) override;

private:
    void MoveTo(Vector2 screenPosition);
    void Release();
    void Write();

    Vector2 value_;
    int pointer_ = -1;  // the pointer holding the knob

    static constexpr auto inspected = InspectList(
        InspectField("horizontalAxis", &OnScreenStick::horizontalAxis),
        InspectField("verticalAxis", &OnScreenStick::verticalAxis),
        InspectField("deadZone", &OnScreenStick::deadZone),
        InspectField("knob", &OnScreenStick::knob),
        InspectField("value", &OnScreenStick::value_));
};

}  // namespace kv
