// Texts.
#include "platform/ui.h"

namespace kv {

namespace {
const char* AnchorName(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft: return "UpperLeft";
        case TextAnchor::UpperCenter: return "UpperCenter";
        case TextAnchor::UpperRight: return "UpperRight";
        case TextAnchor::MiddleLeft: return "MiddleLeft";
        case TextAnchor::MiddleCenter: return "MiddleCenter";
        case TextAnchor::MiddleRight: return "MiddleRight";
        case TextAnchor::LowerLeft: return "LowerLeft";
        case TextAnchor::LowerCenter: return "LowerCenter";
        case TextAnchor::LowerRight: return "LowerRight";
    }
    // Reached only by a value outside the enumerators above, such as one cast from a stray
    // integer.
    return "?";
}
}  // namespace

void Text::SetFontSize(int size) {
    // Zero passes and is stored. A negative size changes nothing: with 14 set, SetFontSize(-3)
    // logs a warning and leaves 14.
    if (size < 0) {
        Log::Warning("[Text] '{}': font size {} refused; kept {}", name(), size, fontSize_);
        return;
    }
    fontSize_ = size;
}

void Text::Inspect(Inspector& inspector) {
    Graphic::Inspect(inspector);
    InspectFields(inspector, *this, inspected);
    // Goes in as text from AnchorName, so the inspector gets a name such as "MiddleLeft" and not
    // the enum's number.
    inspector.Field("alignment", AnchorName(alignment_));
    inspector.Bind("SetText", this, &Text::SetText);
}

}  // namespace kv
