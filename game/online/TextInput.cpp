#include "game/online/TextInput.h"

#include "platform/input.h"

namespace kv {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

/// The length of the valid UTF-8 character at the start of `s` and its code point; 0 when broken
/// (a stray byte, a cut or overlong sequence, a surrogate, past U+10FFFF).
std::size_t DecodeOne(std::string_view s, char32_t& cp) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    std::size_t n = b(0) < 0x80 ? 1 : (b(0) & 0xE0) == 0xC0 ? 2 : (b(0) & 0xF0) == 0xE0 ? 3 : (b(0) & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || n > s.size()) return 0;
    cp = n == 1 ? b(0) : n == 2 ? (b(0) & 0x1Fu) : n == 3 ? (b(0) & 0x0Fu) : (b(0) & 0x07u);
    for (std::size_t i = 1; i < n; ++i) {
        if (!IsContinuation(b(i))) return 0;
        cp = (cp << 6) | (b(i) & 0x3Fu);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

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
        char32_t cp = 0;
        std::size_t n = DecodeOne(typed, cp);
        if (n == 0) {
            typed.remove_prefix(1);  // a broken byte goes, the rest is read on
            continue;
        }
        if (!IsControl(cp) && (characterLimit <= 0 || chars < characterLimit)) {
            text_.append(typed.substr(0, n));
            ++chars;
            changed = true;
        }
        typed.remove_prefix(n);
    }
    if (changed) Show();
}

void TextInput::Backspace() {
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
    if (Input::GetKeyDown(KeyCode::Return)) onSubmit.Invoke(text_);
}

void TextInput::Show() {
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
