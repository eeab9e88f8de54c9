// Toggle groups: at most one toggle on.
#include "platform/ui.h"

#include <algorithm>

namespace kv {

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& t : toggles_)
        if (t && t->isOn()) out.push_back(t.get());
    return out;
}

// Toggle::Set turns the last toggle back on while allowSwitchOff_ is false, so the flag is raised
// for the length of the loop and then put back to what it was.
void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool allow = allowSwitchOff_;
    allowSwitchOff_ = true;
    auto toggles = toggles_;  // turning one off may change the list
    for (const Ref<Toggle>& t : toggles)
        if (t) t->Set(false, sendCallback);
    allowSwitchOff_ = allow;
}

// The toggle must already read as on when this is called. Each Set(false) below then finds
// AnyTogglesOn true, and the others can go off without being forced back on.
void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    if (std::none_of(toggles_.begin(), toggles_.end(), [toggle](const Ref<Toggle>& t) { return t.get() == toggle; })) {
        Log::Warning("[ToggleGroup] '{}': toggle '{}' is not in this group", name(),
                     toggle ? toggle->name() : std::string("null"));
        return;
    }
    // The loop runs over a copy because callbacks fired by Set may register or unregister toggles.
    auto toggles = toggles_;
    for (const Ref<Toggle>& t : toggles)
        if (t && t.get() != toggle) t->Set(false, sendCallback);
}

void ToggleGroup::Register(Toggle* toggle) {
    if (std::none_of(toggles_.begin(), toggles_.end(), [toggle](const Ref<Toggle>& t) { return t.get() == toggle; }))
        toggles_.emplace_back(toggle);
}

// Entries whose toggle no longer exists are dropped in the same sweep.
void ToggleGroup::Unregister(Toggle* toggle) {
    std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return t == nullptr || t.get() == toggle; });
}

}  // namespace kv
