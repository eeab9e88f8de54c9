#pragma once
// A one-line text field: what the player typed, shown in its Text child, with a character limit.
// A press on it focuses it (a press anywhere else lets go); while focused it takes the typed text
// (whole UTF-8 characters, no control characters), Backspace removes the last character and
// Return sends onSubmit. The caret is always at the end. The console types with `type TEXT` into
// the focused field, or sets it with `call PATH TextInput SetText "..."`.
#include "platform/engine.h"
#include "platform/event.h"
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

class TextInput : public Selectable {
public:
    Ref<Text> textComponent;     ///< shows the text
    int characterLimit = 0;      ///< characters; 0: no limit
    std::string placeholder;     ///< shown while empty
    Event<const std::string&> onSubmit;  ///< Return pressed while focused, with the text

    const std::string& text() const { return text_; }
    /// Cut to the limit at a character boundary.
    void SetText(std::string text);
    /// Appends what the player typed: control characters and broken UTF-8 are dropped, and
    /// characters past the limit are refused.
    void Type(std::string_view typed);
    /// Removes the last character.
    void Backspace();

    bool isFocused() const { return focused_; }
    void Focus();
    void Unfocus();

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void Inspect(Inspector& inspector) override;

private:
    void Show();
    int Characters() const;
    std::string text_;
    bool focused_ = false;

    static constexpr auto inspected = InspectList(
        InspectField("characterLimit", &TextInput::characterLimit),
        InspectField("text", &TextInput::text_),
        InspectField("isFocused", &TextInput::focused_),
        InspectField("textComponent", &TextInput::textComponent),
        InspectField("placeholder", &TextInput::placeholder));
};

}  // namespace kv
