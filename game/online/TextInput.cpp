#include "game/online/TextInput.h"

namespace kv {

void TextInput::Awake() {
    if (!textComponent) textComponent = GetComponentInChildren<Text>(true);
    Show();
}

void TextInput::SetText(std::string text) {
    if (characterLimit > 0) {
        // Cut at a character boundary, never inside a UTF-8 sequence.
        int chars = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++chars > characterLimit) {
                text.resize(i);
                break;
            }
        }
    }
    text_ = std::move(text);
    Show();
}

void TextInput::Show() {
    if (textComponent) textComponent->SetText(text_.empty() ? placeholder : text_);
}

void TextInput::Inspect(Inspector& inspector) {
    inspector.Field("text", text_);
    inspector.Field("isFocused", isFocused);
    inspector.Bind("SetText", this, &TextInput::SetText);
}

}  // namespace kv
