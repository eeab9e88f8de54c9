/*
 * Flips a panel between shown and hidden at each button press, going by the panel's own active
 * flag, and only logs a warning when no panel is set.
 */
#include "game/settings/TogglePanel.h"

namespace kv {

void TogglePanel::Button_ToggleDropDownPanel() {
    if (!dropDownPanelObj) {
        Log::Warning("[TogglePanel] {} has no drop-down panel", gameObject()->Path());
        return;
    }
    dropDownPanelObj->SetActive(!dropDownPanelObj->activeSelf());
}

void TogglePanel::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Bind("Button_ToggleDropDownPanel", this, &TogglePanel::Button_ToggleDropDownPanel);
}

}  // namespace kv
