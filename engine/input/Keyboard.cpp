/*
 * Applies queued key changes and typed text at the start of a frame and answers the Input calls
 * from the result. BeginFrame takes at most one change per key from queue_ and leaves the rest for
 * later frames, while the typed text is handed over whole. A text request made during one frame
 * decides whether typing keys go down in the next, so it is latched before the queue is walked.
 * One name table serves lookups in both directions.
 */
#include "engine/input/Keyboard.h"
#include "engine/input/InputTap.h"

#include "engine/input/InputNames.h"

#include <algorithm>
#include <array>

namespace kv {

namespace {
struct Named {
    KeyCode key;
    std::string_view name;
};
// Both lookups return the first match, so a second entry for the same key or spelling would have
// no effect there. A key without an entry can still be held, but has no name.
constexpr std::array kNames = {
    Named{KeyCode::A, "A"}, Named{KeyCode::B, "B"}, Named{KeyCode::C, "C"}, Named{KeyCode::D, "D"},
    Named{KeyCode::E, "E"}, Named{KeyCode::F, "F"}, Named{KeyCode::G, "G"}, Named{KeyCode::H, "H"},
    Named{KeyCode::I, "I"}, Named{KeyCode::J, "J"}, Named{KeyCode::K, "K"}, Named{KeyCode::L, "L"},
    Named{KeyCode::M, "M"}, Named{KeyCode::N, "N"}, Named{KeyCode::O, "O"}, Named{KeyCode::P, "P"},
    Named{KeyCode::Q, "Q"}, Named{KeyCode::R, "R"}, Named{KeyCode::S, "S"}, Named{KeyCode::T, "T"},
    Named{KeyCode::U, "U"}, Named{KeyCode::V, "V"}, Named{KeyCode::W, "W"}, Named{KeyCode::X, "X"},
    Named{KeyCode::Y, "Y"}, Named{KeyCode::Z, "Z"},
    Named{KeyCode::Alpha0, "0"}, Named{KeyCode::Alpha1, "1"}, Named{KeyCode::Alpha2, "2"},
    Named{KeyCode::Alpha3, "3"}, Named{KeyCode::Alpha4, "4"}, Named{KeyCode::Alpha5, "5"},
    Named{KeyCode::Alpha6, "6"}, Named{KeyCode::Alpha7, "7"}, Named{KeyCode::Alpha8, "8"},
    Named{KeyCode::Alpha9, "9"},
    Named{KeyCode::Return, "Return"}, Named{KeyCode::Escape, "Escape"}, Named{KeyCode::Backspace, "Backspace"},
    Named{KeyCode::Tab, "Tab"}, Named{KeyCode::Space, "Space"}, Named{KeyCode::Delete, "Delete"},
    Named{KeyCode::LeftArrow, "Left"}, Named{KeyCode::RightArrow, "Right"}, Named{KeyCode::UpArrow, "Up"},
    Named{KeyCode::DownArrow, "Down"},
    Named{KeyCode::LeftShift, "Left Shift"}, Named{KeyCode::RightShift, "Right Shift"},
    Named{KeyCode::LeftControl, "Left Ctrl"}, Named{KeyCode::RightControl, "Right Ctrl"},
    Named{KeyCode::LeftAlt, "Left Alt"}, Named{KeyCode::RightAlt, "Right Alt"},
    Named{KeyCode::F1, "F1"}, Named{KeyCode::F2, "F2"}, Named{KeyCode::F3, "F3"}, Named{KeyCode::F4, "F4"},
    Named{KeyCode::F5, "F5"}, Named{KeyCode::F6, "F6"}, Named{KeyCode::F7, "F7"}, Named{KeyCode::F8, "F8"},
    Named{KeyCode::F9, "F9"}, Named{KeyCode::F10, "F10"}, Named{KeyCode::F11, "F11"}, Named{KeyCode::F12, "F12"},
};

}  // namespace

std::optional<KeyCode> KeyFromName(std::string_view name) {
    for (const auto& n : kNames)
        if (SameIgnoringCase(n.name, name)) return n.key;
    return std::nullopt;
}

// The view points at a string literal, so it stays valid after the call. A key that is not in the
// table gives an empty view.
std::string_view KeyName(KeyCode key) {
    for (const auto& n : kNames)
        if (n.key == key) return n.name;
    return "";
}

Keyboard::Keyboard() { Engine::Current().AddSystem(this); }
Keyboard::~Keyboard() {
    if (Engine::Exists()) Engine::Current().RemoveSystem(this);
}

// Reads down_ rather than held_, so it is true in the frame a press lands and not while a key
// stays down. Presses that went to a text field do not count.
bool Keyboard::anyDown() const { return std::any_of(down_.begin(), down_.end(), [](bool b) { return b; }); }

// Relies on the letters and the digits each forming an unbroken run in KeyCode.
bool Keyboard::Types(KeyCode k) {
    return (k >= KeyCode::A && k <= KeyCode::Z) || (k >= KeyCode::Alpha0 && k <= KeyCode::Alpha9) || k == KeyCode::Space;
}

void Keyboard::QueueText(std::string_view text) {
    InputTap::Note(InputEvent::Typed(InputEvent::Kind::Text, std::string(text)));
    // The inner min keeps the unsigned subtraction from wrapping if the queue were ever over the
    // limit.
    std::size_t room = kMaxQueuedText - std::min(kMaxQueuedText, textQueue_.size());
    // Inside this branch text is longer than room, so text[room] is a valid index. Bytes of the
    // form 10xxxxxx continue a UTF-8 character: with room for 4 bytes and two three-byte
    // characters, index 4 is such a byte and index 3 is not, so 3 bytes are kept.
    if (text.size() > room) {
        // Back to the start of the character that does not fit whole.
        while (room > 0 && (static_cast<unsigned char>(text[room]) & 0xC0) == 0x80) --room;
        text = text.substr(0, room);
    }
    textQueue_ += text;
}

void Keyboard::BeginFrame() {
    down_.fill(false);
    up_.fill(false);
    textActive_ = textRequested_;
    // A field has to ask again in every frame; after a frame without a request, the typing keys go
    // down as keys again.
    textRequested_ = false;
    typed_ = std::move(textQueue_);
    textQueue_.clear();
    typedTaken_ = false;
    // One change per key per frame, so a queued down-then-up shows the down this frame and
    // the up on the next.
    std::vector<Change> later;
    std::array<bool, kKeys> touched{};
    for (const Change& c : queue_) {
        std::size_t i = Index(c.key);
        if (touched[i]) {
            later.push_back(c);
            continue;
        }
        touched[i] = true;
        // Presses alone are withheld. A release still passes, so a key that was held before the
        // field became active does not stay stuck, and the release of a withheld press finds held_
        // false and raises no up.
        if (c.down && textActive_ && Types(c.key)) continue;  // it types into the field instead
        if (c.down && !held_[i]) down_[i] = true;
        if (!c.down && held_[i]) up_[i] = true;
        held_[i] = c.down;
    }
    queue_ = std::move(later);
}

bool Input::GetKey(KeyCode key) { return Keyboard::Of(Engine::Current()).held(key); }
bool Input::GetKeyDown(KeyCode key) { return Keyboard::Of(Engine::Current()).down(key); }
bool Input::GetKeyUp(KeyCode key) { return Keyboard::Of(Engine::Current()).up(key); }
bool Input::anyKeyDown() { return Keyboard::Of(Engine::Current()).anyDown(); }
// Goes through typed(), so reading a non-empty text here also marks it as taken.
std::string Input::inputString() { return Keyboard::Of(Engine::Current()).typed(); }
void Input::RequestTextInput() { Keyboard::Of(Engine::Current()).RequestText(); }

}  // namespace kv
