// Sliders: a clamped value, set by pressing and dragging across the slider.
#include "platform/ui.h"

#include <cmath>

namespace kv {

namespace {
// The rectangle a handle or fill moves in: its parent's.
RectTransform* ContainerOf(const RectTransform* rt) {
    // Null here lets UpdateDrag go on to its next candidate.
    if (!rt) return nullptr;
    Transform* parent = rt->transform()->parent();
    return parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
}
}  // namespace

float Slider::ClampValue(float value) const {
    float v = Mathf::Clamp(value, minValue_, maxValue_);
    if (!wholeNumbers_) return v;
    // Round, but stay inside the range when it holds a whole number at all.
    float lo = Mathf::Ceil(minValue_), hi = Mathf::Floor(maxValue_);
    // For a range of 0.5 to 3.5 the whole numbers are 1 to 3, so 3.5 rounds to 4 and is brought
    // back to 3. A range of 0.2 to 0.8 gives lo 1 and hi 0, so the value stays unrounded.
    return lo <= hi ? Mathf::Clamp(Mathf::Round(v), lo, hi) : v;
}

// The value is clamped before it is compared, so dragging beyond an end does not notify again.
// Listeners are called last and find the value and the visuals already updated.
void Slider::Set(float value, bool sendCallback) {
    if (std::isnan(value)) {
        Log::Warning("[Slider] '{}': value NaN refused; kept {}", name(), value_);
        return;
    }
    float v = ClampValue(value);
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    if (sendCallback) onValueChanged.Invoke(value_);
}

void Slider::SetMinValue(float value) {
    if (std::isnan(value) || value == minValue_) return;
    minValue_ = value;
    Set(value_, true);
    // Set returns early when the value still fits, yet the visuals depend on the range too. With
    // value 5 and maximum 10, raising the minimum from 0 to 4 keeps 5 but moves its normalized
    // place from 0.5 to about 0.17.
    UpdateVisuals();
}

void Slider::SetMaxValue(float value) {
    if (std::isnan(value) || value == maxValue_) return;
    maxValue_ = value;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool value) {
    if (wholeNumbers_ == value) return;
    wholeNumbers_ = value;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // An empty range has no position to compute, so the start is reported.
    if (Mathf::Approximately(minValue_, maxValue_)) return 0.0f;
    return Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float value) { SetValue(Mathf::Lerp(minValue_, maxValue_, value)); }

void Slider::SetDirection(Direction direction) {
    direction_ = direction;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* rect) {
    fillRect_ = rect;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
    handleRect_ = rect;
    UpdateVisuals();
}

int Slider::axis() const {
    return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
}

bool Slider::reverseValue() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
}

void Slider::UpdateVisuals() {
    // Reversed directions mirror the position. A normalized value of 0.25 from right to left is
    // shown at 0.75: the fill spans 0.75 to 1 and the handle sits at 0.75.
    float shown = reverseValue() ? 1.0f - normalizedValue() : normalizedValue();
    int a = axis();
    if (RectTransform* fill = fillRect_.get()) {
        Vector2 anchorMin = Vector2::zero, anchorMax = Vector2::one;
        Image* image = fill->GetComponent<Image>();
        // A Filled image keeps its full rectangle and gets the unmirrored value, because its own
        // fill method and origin decide the side it grows from.
        if (image && image->type() == Image::Type::Filled) image->SetFillAmount(normalizedValue());
        else if (reverseValue()) anchorMin[a] = shown;
        else anchorMax[a] = shown;
        fill->SetAnchors(anchorMin, anchorMax);
    }
    if (RectTransform* handle = handleRect_.get()) {
        Vector2 anchorMin = Vector2::zero, anchorMax = Vector2::one;
        // Equal anchors along the axis pin the handle to one point; across the axis it stretches
        // with its container.
        anchorMin[a] = anchorMax[a] = shown;
        handle->SetAnchors(anchorMin, anchorMax);
    }
}

bool Slider::MayDrag(const PointerEventData& eventData) const {
    return IsUsable() && eventData.button == PointerButton::Left;
}

// Maps the pointer to a value along the handle's container, or else the fill's container, or else
// the slider itself.
void Slider::UpdateDrag(const PointerEventData& eventData) {
    RectTransform* area = ContainerOf(handleRect_.get());
    if (!area) area = ContainerOf(fillRect_.get());
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    Rect r = area->ScreenRect();
    int a = axis();
    float length = r.size()[a];
    if (length <= 0.0f) return;
    // For an area 200 pixels long starting at 100, a pointer at 160 with a grip offset of 10 gives
    // (160 - 100 - 10) / 200 = 0.25, or 0.75 when reversed.
    float t = Mathf::Clamp01((eventData.position - r.min() - offset_)[a] / length);
    SetNormalizedValue(reverseValue() ? 1.0f - t : t);
}

// A press on the handle stores where it was gripped and leaves the value alone, so the handle does
// not jump. A press elsewhere sets the value at once.
void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    Selectable::OnPointerDown(eventData);
    offset_ = Vector2::zero;
    RectTransform* handle = handleRect_.get();
    if (handle && ContainerOf(handle) && handle->ScreenRect().Contains(eventData.pressPosition))
        offset_ = eventData.pressPosition - handle->screenPosition();  // grip where it was taken
    else
        UpdateDrag(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    UpdateDrag(eventData);
}

// EventSystem calls this at the end of a press, so the slider follows the first movement without
// waiting for the drag threshold.
void Slider::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Fits the stored value to the range without notifying listeners. The visuals are updated
    // separately because Set returns early when nothing changed.
    Set(value_, false);
    UpdateVisuals();
}

void Slider::Inspect(Inspector& inspector) {
    Selectable::Inspect(inspector);
    InspectFields(inspector, *this, inspected);
    inspector.Field("normalizedValue", normalizedValue());
    inspector.Bind("SetValue", this, &Slider::SetValue);
}

}  // namespace kv
