#pragma once
// The on-screen steering wheel: turned by circling a finger around its centre, back to the
// middle when let go. Its angle and lock are shared, so the input step reads them directly.
#include "platform/ui.h"

namespace kv {

class Setir : public Component {
public:
    Ref<Image> setir;  ///< the wheel picture
    static inline const PerRun<float> maxAngle{540.0f};
    float wheelFreeSpeed = 40.0f;
    float centerDeadZoneRadius = 5.0f;
    float defaultAlpha = 0.5f;
    float activeAlpha = 1.0f;
    bool Interactable = true;
    Ref<RectTransform> wheelRect;
    Ref<CanvasGroup> canvasGroup;
    static inline const PerRun<float> wheelAngle{0.0f};
    float wheelTempAngle = 0.0f;
    float wheelNewAngle = 0.0f;
    bool isHold = false;
    Vector2 wheelCenter;
    Vector2 touchPos;
    Ref<PointerEventHub> eventTrigger;

    /// wheelAngle / maxAngle to three decimals, halves to even: -1..1.
    static float GetInput();
    int GetAngle() const;
    bool isPressed() const { return isHold; }
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Inspect(Inspector& inspector) override;

private:
    float TouchAngle(Vector2 p) const;
    ListenerToken pressToken_, dragToken_, endToken_;

    static constexpr auto inspected = InspectList(
        InspectField("maxAngle", &Setir::maxAngle),
        InspectField("wheelFreeSpeed", &Setir::wheelFreeSpeed),
        InspectField("centerDeadZoneRadius", &Setir::centerDeadZoneRadius),
        InspectField("Interactable", &Setir::Interactable),
        InspectField("wheelAngle", &Setir::wheelAngle),
        InspectField("isHold", &Setir::isHold),
        InspectField("wheelCenter", &Setir::wheelCenter),
        InspectField("touchPos", &Setir::touchPos),
        InspectField("setir", &Setir::setir),
        InspectField("defaultAlpha", &Setir::defaultAlpha),
        InspectField("activeAlpha", &Setir::activeAlpha),
        InspectField("wheelRect", &Setir::wheelRect),
        InspectField("canvasGroup", &Setir::canvasGroup),
        InspectField("wheelTempAngle", &Setir::wheelTempAngle),
        InspectField("wheelNewAngle", &Setir::wheelNewAngle),
        InspectField("eventTrigger", &Setir::eventTrigger));
};

}  // namespace kv
