/*
 * Edits a line of UTF-8 text held as bytes but counted, cut and deleted by whole characters.
 * Update is the input path: while the field is focused it takes the frame's typed text, then
 * Backspace, then Return. Type, Backspace and SetText change text_ and pass it to Show, which puts
 * it or the placeholder into the Text child. Focus is a flag of its own, kept in line with the
 * event system's selection.
 */
#include "game/online/TextInput.h"

#include "platform/input.h"
#include "platform/utf8.h"

namespace kv {

namespace {

// Continuation bytes have the form 10xxxxxx. For "é", bytes C3 A9, the mask gives C0 for the
// first, which starts a character, and 80 for the second, which continues it.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Covers line breaks, tabs, DEL and the range 0x80 to 0x9F. Type applies it; SetText does not.
bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

void TextInput::Awake() {
    if (!textComponent) textComponent = GetComponentInChildren<Text>(true);
    Show();
}

void TextInput::SetText(std::string text) {
    if (characterLimit > 0) {
        // Cut at a character boundary, never inside a UTF-8 sequence.
        int chars = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // With a limit of 2, "aéb" is 61 C3 A9 62: the count reaches 3 at index 3, and the
            // resize keeps the three bytes of "aé".
            if (!IsContinuation(static_cast<unsigned char>(text[i])) && ++chars > characterLimit) {
                text.resize(i);
                break;
            }
        }
    }
    text_ = std::move(text);
    Show();
}

int TextInput::Characters() const { return static_cast<int>(CharacterCount(text_)); }

void TextInput::Type(std::string_view typed) {
    int chars = Characters();
    bool changed = false;
    while (!typed.empty()) {
        const Utf8Char c = DecodeUtf8(typed);
        if (!c.valid) {
            typed.remove_prefix(1);  // a broken byte goes, the rest is read on
            continue;
        }
        // Past the limit the loop still runs on to consume the input. Dropped control characters
        // do not count towards the limit.
        if (!IsControl(c.codePoint) && (characterLimit <= 0 || chars < characterLimit)) {
            text_.append(typed.substr(0, c.length));
            ++chars;
            changed = true;
        }
        typed.remove_prefix(c.length);
    }
    if (changed) Show();
}

void TextInput::Backspace() {
    // On an empty text size() - 1 would wrap round to a huge index.
    if (text_.empty()) return;
    std::size_t end = text_.size() - 1;
    while (end > 0 && IsContinuation(static_cast<unsigned char>(text_[end]))) --end;
    text_.resize(end);
    Show();
}

void TextInput::Focus() {
    focused_ = true;
    if (auto events = EventSystem::current()) events->SetSelectedGameObject(gameObject());
}

void TextInput::Unfocus() {
    focused_ = false;
    // Clears the selection just when this field holds it, so an object selected since then stays
    // selected.
    if (auto events = EventSystem::current(); events && events->currentSelectedGameObject() == gameObject())
        events->SetSelectedGameObject(nullptr);
}

void TextInput::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (IsUsable()) focused_ = true;  // the event system selects it too
}

void TextInput::OnDisable() {
    Selectable::OnDisable();
    if (focused_) Unfocus();
}

void TextInput::Update() {
    // A press on anything else selects that, and lets go of the field.
    if (auto events = EventSystem::current(); focused_ && events && events->currentSelectedGameObject() != gameObject())
        focused_ = false;
    if (!focused_) return;
    Input::RequestTextInput();
    if (std::string typed = Input::inputString(); !typed.empty()) Type(typed);
    if (Input::GetKeyDown(KeyCode::Backspace)) Backspace();
    // Comes last so that the submitted text includes what was typed or deleted in this frame. The
    // text and the focus stay as they are.
    if (Input::GetKeyDown(KeyCode::Return)) onSubmit.Invoke(text_);
}

void TextInput::Show() {
    // The placeholder goes to the Text child alone; text() stays empty.
    if (textComponent) textComponent->SetText(text_.empty() ? placeholder : text_);
}

void TextInput::Inspect(Inspector& inspector) {
    Selectable::Inspect(inspector);
    InspectFields(inspector, *this, inspected);
    inspector.Bind("SetText", this, &TextInput::SetText);
    inspector.Bind("Focus", this, &TextInput::Focus);
    inspector.Bind("Unfocus", this, &TextInput::Unfocus);
}

}  // namespace kv
