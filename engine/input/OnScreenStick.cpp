/*
 * Turns a finger on a ring into two virtual axis values and moves a knob to match. A press claims
 * the stick by storing its pointer id, and drags and releases of other pointers are ignored until
 * Release gives it up. Values are set with this component as their source, which OnDestroy uses to
 * clear them.
 */
#include "platform/joystick.h"

#include "engine/input/VirtualAxes.h"

#include <algorithm>

namespace kv {

namespace {
VirtualAxes& Axes() { return VirtualAxes::Of(Engine::Current()); }
}  // namespace

void OnScreenStick::OnPointerDown(PointerEventData& eventData) {
    if (held()) return;  // a second finger on a held stick does nothing
    pointer_ = eventData.pointerId;
    MoveTo(eventData.position);
    eventData.Use();
}

void OnScreenStick::OnInitializePotentialDrag(PointerEventData& eventData) {
    eventData.useDragThreshold = false;  // the knob follows from the first pixel
}

void OnScreenStick::OnDrag(PointerEventData& eventData) {
    if (eventData.pointerId == pointer_) MoveTo(eventData.position);
}

void OnScreenStick::OnPointerUp(PointerEventData& eventData) {
    if (eventData.pointerId == pointer_) Release();
}

// A stick disabled under a finger would otherwise leave its last values set.
void OnScreenStick::OnDisable() { Release(); }

void OnScreenStick::OnDestroy() {
    if (Engine::Exists()) Axes().Clear(this);
}

void OnScreenStick::MoveTo(Vector2 screenPosition) {
    auto* ring = GetComponent<RectTransform>();
    if (!ring) return;
    const Rect screen = ring->ScreenRect();
    const float radius = std::min(screen.width, screen.height) * 0.5f;
    if (radius <= 0.0f) return;
    // Measured in radii: with a radius of 80, a finger 40 to the right gives 0.5, and one 200 away
    // is clamped to 1.
    Vector2 offset = Vector2::ClampMagnitude((screenPosition - screen.center()) / radius, 1.0f);
    value_ = offset.magnitude() < deadZone ? Vector2::zero : offset;
    if (RectTransform* k = knob.get()) {
        const Rect local = ring->rect();
        // The knob follows offset, not value_, so it moves even inside the dead zone. Its position
        // is in the ring's local units, hence the second radius.
        k->SetAnchoredPosition(offset * (std::min(local.width, local.height) * 0.5f));
    }
    Write();
}

void OnScreenStick::Release() {
    pointer_ = -1;
    value_ = Vector2::zero;
    if (RectTransform* k = knob.get()) k->SetAnchoredPosition(Vector2::zero);
    if (Engine::Exists()) Write();
}

void OnScreenStick::Write() {
    Axes().Clear(this);
    Axes().Set(this, horizontalAxis, value_.x);
    Axes().Set(this, verticalAxis, value_.y);
}

void OnScreenStick::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Field("held", held());
}

}  // namespace kv
