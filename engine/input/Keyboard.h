#pragma once
// The keyboard state behind Input: devices and the console queue key changes and typed text, and
// each lands at the start of a frame so that "down this frame" holds for exactly one frame.
// While a text field asks for text, the keys that type (letters, digits, space) go to the field
// as text and do not go down as keys, so typing a chat line does not drive the truck.
#include "engine/core/Engine.h"
#include "engine/input/InputTap.h"
#include "platform/input.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Keyboard final : public EngineService, public EngineSystem {
public:
    Keyboard();
    ~Keyboard() override;

    static Keyboard& Of(Engine& engine) { return engine.Service<Keyboard>(); }

    void QueueDown(KeyCode key) {
        InputTap::Note(InputEvent::Of(InputEvent::Kind::KeyDown, static_cast<int32_t>(key)));
        queue_.push_back({key, true});
    }
    void QueueUp(KeyCode key) {
        InputTap::Note(InputEvent::Of(InputEvent::Kind::KeyUp, static_cast<int32_t>(key)));
        queue_.push_back({key, false});
    }
    /// UTF-8 text as the device or the console typed it; more than kMaxQueuedText bytes between
    /// two frames is cut (a paste flood), at a character boundary.
    void QueueText(std::string_view text);

    /// A text field asks for text in this frame (a focused field asks every frame).
    void RequestText() { textRequested_ = true; }
    /// Whether a field asked since this frame began: the backend starts or stops its text input by it.
    bool textWanted() const { return textRequested_; }
    /// The text typed since the previous frame; reading it marks it taken.
    const std::string& typed() {
        typedTaken_ = typedTaken_ || !typed_.empty();
        return typed_;
    }
    /// Whether a field read this frame's text.
    bool typedTaken() const { return typedTaken_; }

    static constexpr std::size_t kMaxQueuedText = 1024;  ///< bytes between two frames

    bool held(KeyCode k) const { return held_[Index(k)]; }
    bool down(KeyCode k) const { return down_[Index(k)]; }
    bool up(KeyCode k) const { return up_[Index(k)]; }
    bool anyDown() const;
    /// Two keys as one axis: -1 while `negative` is held, 1 while `positive` is, 0 for both or neither.
    float axis(KeyCode negative, KeyCode positive) const {
        return (held(positive) ? 1.0f : 0.0f) - (held(negative) ? 1.0f : 0.0f);
    }

    SystemSlot slot() const override { return SystemSlot::Keys; }
    void BeginFrame() override;

private:
    static std::size_t Index(KeyCode k) { return static_cast<std::size_t>(k); }
    struct Change {
        KeyCode key;
        bool down;
    };
    static constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::Count);
    static bool Types(KeyCode k);
    std::array<bool, kKeys> held_{}, down_{}, up_{};
    std::vector<Change> queue_;
    std::string textQueue_, typed_;
    bool textRequested_ = false;
    bool textActive_ = false;  // a field asked in the previous frame
    bool typedTaken_ = false;
};

}  // namespace kv
