#pragma once
// A one-line text field: what the player typed, shown in its Text child, with a character limit.
// The console sets it with `call PATH TextInput SetText "..."`.
#include "platform/engine.h"
#include "platform/ui.h"

#include <string>
#include <string_view>

namespace kv {

/// Characters of UTF-8 text (code points), as a field's limit and a name's length count them.
inline std::size_t CharacterCount(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

class TextInput : public Component {
public:
    Ref<Text> textComponent;     ///< shows the text
    int characterLimit = 0;      ///< characters; 0: no limit
    std::string placeholder;     ///< shown while empty

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    bool isFocused = false;

    void Awake() override;
    void Inspect(Inspector& inspector) override;

private:
    void Show();
    std::string text_;
};

}  // namespace kv
