// Buttons.
#include "platform/ui.h"

namespace kv {

// The usability check sits here rather than in the click handler, so the Inspector's Press obeys
// it as well.
void Button::Press() {
    if (!IsUsable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left) return;
    Press();
}

void Button::Inspect(Inspector& inspector) {
    Selectable::Inspect(inspector);
    inspector.Bind("Press", this, &Button::Press);
}

}  // namespace kv
