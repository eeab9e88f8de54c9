// Controls: interactability and the colour-tint transition.
#include "platform/ui.h"

#include <algorithm>

namespace kv {

namespace {
// Tracks which pointers press and hover a control and colours its graphic to match. Pointer events
// add or remove ids in two lists, currentSelectionState derives the state from these lists and
// from interactability, and ApplyTransition turns the state into a tint. The state is not stored,
// so code that changes one of its inputs must call ApplyTransition afterwards for the change to
// show.
void AddId(std::vector<int>& ids, int id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}
void RemoveId(std::vector<int>& ids, int id) { std::erase(ids, id); }

const char* StateName(Selectable::SelectionState s) {
    switch (s) {
        case Selectable::SelectionState::Normal: return "Normal";
        case Selectable::SelectionState::Highlighted: return "Highlighted";
        case Selectable::SelectionState::Pressed: return "Pressed";
        case Selectable::SelectionState::Disabled: return "Disabled";
    }
    return "?";
}
}  // namespace

void Selectable::SetInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    ApplyTransition();
}

bool Selectable::IsInteractable() const {
    // Both the control's own flag and the canvas groups must allow interaction.
    return interactable_ && CanvasGroup::EffectiveInteractable(gameObject());
}

Graphic* Selectable::targetGraphic() const {
    // The flag tells a graphic deliberately set to null, which means no tint, from one never set,
    // where the Graphic on the same object is used.
    if (targetGraphicSet_) return targetGraphic_.get();
    return GetComponent<Graphic>();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    targetGraphic_ = graphic;
    targetGraphicSet_ = true;
    ApplyTransition();
}

void Selectable::SetColors(const ColorBlock& colors) {
    colors_ = colors;
    ApplyTransition();
}

void Selectable::SetTransition(Transition transition) {
    transition_ = transition;
    ApplyTransition();
}

// The order of the tests is the priority. A control pressed by a pointer that has since moved off
// it is still Pressed, and with two pointers down it stays Pressed until both are up.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (!pointersDown_.empty()) return SelectionState::Pressed;
    if (!pointersInside_.empty()) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::ApplyTransition() {
    // Other transitions leave the graphic's tint as it is.
    if (transition_ != Transition::ColorTint) return;
    Graphic* target = targetGraphic();
    if (!target) return;
    Color c = colors_.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal: c = colors_.normalColor; break;
        case SelectionState::Highlighted: c = colors_.highlightedColor; break;
        case SelectionState::Pressed: c = colors_.pressedColor; break;
        case SelectionState::Disabled: c = colors_.disabledColor; break;
    }
    target->SetTintColor(c * colors_.colorMultiplier);
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    // Other buttons do not make the control look pressed. OnPointerUp has the same test, while
    // hovering counts whatever the button.
    if (eventData.button != PointerButton::Left) return;
    AddId(pointersDown_, eventData.pointerId);
    ApplyTransition();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left) return;
    RemoveId(pointersDown_, eventData.pointerId);
    ApplyTransition();
}

void Selectable::OnPointerEnter(PointerEventData& eventData) {
    AddId(pointersInside_, eventData.pointerId);
    ApplyTransition();
}

void Selectable::OnPointerExit(PointerEventData& eventData) {
    RemoveId(pointersInside_, eventData.pointerId);
    ApplyTransition();
}

void Selectable::OnEnable() { ApplyTransition(); }

void Selectable::OnDisable() {
    // Pointers that were on it do not come back with it.
    pointersDown_.clear();
    // Both lists are emptied before the transition is applied, so the graphic is not left with the
    // pressed or highlighted tint.
    pointersInside_.clear();
    ApplyTransition();
}

void Selectable::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Field("isInteractable", IsInteractable());
    inspector.Field("state", StateName(currentSelectionState()));
    inspector.Bind("SetInteractable", this, &Selectable::SetInteractable);
}

}  // namespace kv
