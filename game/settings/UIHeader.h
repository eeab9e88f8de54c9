#pragma once
// A dialog's header and its yes/no buttons, painted from the theme manager's record when the
// header starts. Without a theme manager (or its record) it keeps its authored look.
#include "platform/engine.h"
#include "platform/ui.h"

namespace kv {

class UIHeader : public Component {
public:
    Ref<Image> headerImage;
    Ref<Text> headerText;
    Ref<Button> buttonYes;
    Ref<Button> buttonNo;

    void Start() override;
    void ApplyTheme();

    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("headerImage", &UIHeader::headerImage),
        InspectField("headerText", &UIHeader::headerText),
        InspectField("buttonYes", &UIHeader::buttonYes),
        InspectField("buttonNo", &UIHeader::buttonNo));
};

}  // namespace kv
