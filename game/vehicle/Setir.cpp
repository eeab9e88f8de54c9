/*
 * Turns a finger circling the wheel picture into the shared wheel angle, kept within maxAngle
 * either way. The pointer listeners made in Start only record the hold and the latest position;
 * Update does the turning, the return to the middle once the hold ends, and the drawing.
 */
#include "game/vehicle/Setir.h"

#include <cmath>

namespace kv {

// An angle of 135 with a lock of 540 gives 0.25. For halves, 0.27 scales to 0.5 and gives 0, while
// 0.81 scales to 1.5 and gives 0.002. maxAngle must not be zero.
float Setir::GetInput() {
    double value = static_cast<double>(wheelAngle) / static_cast<double>(maxAngle);
    double scaled = value * 1000.0;
    double floor = std::floor(scaled);
    double fraction = scaled - floor;
    // A half in decimal terms goes to the even neighbour; float noise must not tip it.
    double rounded = std::fabs(fraction - 0.5) < 1e-6 ? (std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0)
                                                      : std::round(scaled);
    return static_cast<float>(rounded / 1000.0);
}

// Floor rounds toward the negative side, so -0.5 gives -1, not 0.
int Setir::GetAngle() const { return static_cast<int>(std::floor(wheelAngle)); }

float Setir::TouchAngle(Vector2 p) const {
    Vector2 d = p - wheelCenter;
    if (d.magnitude() < 1e-15f) return 0.0f;
    return Vector2::Angle(Vector2::up, d);
}

void Setir::Start() {
    if (!setir) {
        Log::Warning("[Setir] '{}' has no wheel image", gameObject()->Path());
        return;
    }
    wheelRect = setir->rectTransform();
    canvasGroup = setir->GetComponent<CanvasGroup>();
    if (wheelRect) wheelCenter = wheelRect->screenPosition();
    if (canvasGroup) canvasGroup->SetAlpha(defaultAlpha);
    eventTrigger = setir->GetComponent<PointerEventHub>();
    if (!eventTrigger) eventTrigger = setir->gameObject()->AddComponent<PointerEventHub>();
    pressToken_ = eventTrigger->onPointerDown.AddListener([this](PointerEventData& e) {
        e.Use();
        isHold = true;
        touchPos = e.position;
        // The reference for the first turn: the wheel follows the finger's movement from here and
        // does not jump to where it was pressed.
        wheelTempAngle = TouchAngle(e.position);
    });
    dragToken_ = eventTrigger->onDrag.AddListener([this](PointerEventData& e) {
        e.Use();
        touchPos = e.position;
    });
    endToken_ = eventTrigger->onEndDrag.AddListener([this](PointerEventData&) { isHold = false; });
}

void Setir::OnDestroy() {
    if (!eventTrigger) return;
    eventTrigger->onPointerDown.RemoveListener(pressToken_);
    eventTrigger->onDrag.RemoveListener(dragToken_);
    eventTrigger->onEndDrag.RemoveListener(endToken_);
}

void Setir::Update() {
    if (!isHold) {
        if (canvasGroup) canvasGroup->SetAlpha(defaultAlpha);
        if (!Mathf::Approximately(wheelAngle, 0.0f)) {
            // The last stretch snaps to zero so the wheel cannot swing past the middle: 100 goes
            // to 60, 20, then 0.
            if (std::fabs(wheelAngle) < std::fabs(wheelFreeSpeed)) {
                wheelAngle = 0.0f;
                return;
            }
            wheelAngle += wheelAngle > 0.0f ? -wheelFreeSpeed : wheelFreeSpeed;
        }
    } else if (Interactable) {
        if (canvasGroup) canvasGroup->SetAlpha(activeAlpha);
        wheelNewAngle = TouchAngle(touchPos);
        // Close to the centre a tiny movement is a large change of angle, so it is ignored.
        if ((touchPos - wheelCenter).magnitude() > centerDeadZoneRadius) {
            // TouchAngle has no sign. Clockwise on the right it grows, 30 to 50, which adds 20;
            // clockwise on the left it shrinks, 50 to 30, and subtracting -20 adds 20 as well.
            if (touchPos.x > wheelCenter.x) wheelAngle += wheelNewAngle - wheelTempAngle;
            else wheelAngle -= wheelNewAngle - wheelTempAngle;
            wheelAngle = Mathf::Clamp(wheelAngle, -maxAngle, maxAngle);
        }
        // Updated inside the dead zone too, so leaving it adds no sudden jump.
        wheelTempAngle = wheelNewAngle;
    }
    if (wheelRect) wheelRect->transform()->SetLocalEulerAngles({0, 0, -wheelAngle});
}

void Setir::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
