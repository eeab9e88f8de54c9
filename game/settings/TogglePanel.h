#pragma once
// Opens and closes a drop-down panel from a button.
#include "platform/engine.h"

namespace kv {

class TogglePanel : public Component {
public:
    Ref<GameObject> dropDownPanelObj;

    void Button_ToggleDropDownPanel();
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("dropDownPanelObj", &TogglePanel::dropDownPanelObj));
};

}  // namespace kv
