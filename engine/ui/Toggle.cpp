// Toggles.
#include "platform/ui.h"

namespace kv {

void Toggle::Set(bool value, bool sendCallback) {
    if (isOn_ == value) return;
    bool before = isOn_;
    // Stored before the group is asked, so AnyTogglesOn and NotifyToggleOn run with the new state
    // already in place.
    isOn_ = value;
    ToggleGroup* g = group_.get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // A group that may not be all off keeps its last toggle on.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff())) {
            isOn_ = true;
            g->NotifyToggleOn(this, sendCallback);
        }
    }
    ShowCheckMark();
    // Compared with the state at entry, not with `value`: switching off the last toggle of a group
    // that forbids it puts isOn_ back to true, equal to `before`, and no event fires.
    if (sendCallback && isOn_ != before) onValueChanged.Invoke(isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.get()) old->Unregister(this);
    group_ = group;
    // An inactive toggle only remembers its group here; OnEnable registers it later.
    if (group && isActiveAndEnabled()) {
        group->Register(this);
        if (isOn_) group->NotifyToggleOn(this);
    }
}

void Toggle::SetGraphic(Graphic* graphic) {
    graphic_ = graphic;
    ShowCheckMark();
}

void Toggle::ShowCheckMark() {
    if (Graphic* g = graphic_.get()) g->SetTintAlpha(isOn_ ? 1.0f : 0.0f);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left || !IsUsable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.get()) {
        g->Register(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
    ShowCheckMark();
}

void Toggle::OnDisable() {
    // group_ and isOn_ are kept, so OnEnable can join the same group again and announce a toggle
    // that is still on.
    if (ToggleGroup* g = group_.get()) g->Unregister(this);
    Selectable::OnDisable();
}

void Toggle::Inspect(Inspector& inspector) {
    Selectable::Inspect(inspector);
    InspectFields(inspector, *this, inspected);
    inspector.Bind("SetIsOn", this, &Toggle::SetIsOn);
}

}  // namespace kv
