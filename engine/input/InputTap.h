#pragma once
// Where everything that enters the game from outside can be seen on its way in: the keyboard,
// the touches and mouse, the controllers, the window's size and the console's commands each
// tell the tap, and a session's recorder listens.
#include "engine/core/Engine.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kv {

/// One thing that entered the game. `frame` is the engine's frame count when it came; `inFrame`
/// says whether it came inside that frame (the window's event pump) or between two frames
/// (the console).
struct InputEvent {
    enum class Kind : uint8_t {
        KeyDown, KeyUp, Text,  // a: key; text
        Touch,                 // a: finger, b: phase, x y: position
        MouseMove, MouseButton, MouseWheel, MouseLeave, CancelAll,  // a: button, b: down, x y; x: steps
        PadConnect, PadDisconnect, PadButton, PadAxis, PadGyro,     // a: pad, b: button/axis, x (y z)
        Resize,                // a b: the screen's size
        Focus,                 // a: 1 when the app came to the foreground, 0 when it left
        Command,               // text: a console line
        WebAnswer,             // a: the request's number, b: result * 1000 + HTTP code; text: error, body
        DropFile,              // a: the name's length; text: the file's name, then its bytes
        Count
    };
    uint32_t frame = 0;
    bool inFrame = false;
    Kind kind = Kind::KeyDown;
    int32_t a = 0, b = 0;
    float x = 0, y = 0, z = 0;
    std::string text;
    bool operator==(const InputEvent&) const = default;

    static InputEvent Of(Kind kind, int32_t a = 0, int32_t b = 0, float x = 0, float y = 0, float z = 0) {
        InputEvent e;
        e.kind = kind;
        e.a = a;
        e.b = b;
        e.x = x;
        e.y = y;
        e.z = z;
        return e;
    }
    static InputEvent Typed(Kind kind, std::string text) {
        InputEvent e;
        e.kind = kind;
        e.text = std::move(text);
        return e;
    }
};

class InputTap final : public EngineService {
public:
    static InputTap& Of(Engine& engine) { return engine.Service<InputTap>(); }
    /// The tap of the running engine's inputs (none without an engine).
    static void Note(InputEvent event) {
        if (Engine::Exists()) Of(Engine::Current()).Tell(std::move(event));
    }
    void Tell(InputEvent event) {
        if (!listener_ || muted_) return;
        Engine& engine = Engine::Current();
        // A kept console line queues its own input between the frames it runs; what those frames
        // bring from outside (the window's events, web answers) enters as at any other time.
        if (lineRunning_ && !engine.ticking()) return;
        event.frame = static_cast<uint32_t>(Time::frameCount());
        event.inFrame = engine.ticking();
        listener_(event);
    }
    void Listen(std::function<void(const InputEvent&)> listener) { listener_ = std::move(listener); }
    /// While a replay feeds the recorded events back, they are not told again.
    void SetMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }
    /// While a console line that a recording keeps runs: what it queues itself is not told (a
    /// replay runs the line again), what enters during the frames it runs is.
    void SetLineRunning(bool running) { lineRunning_ = running; }
    bool lineRunning() const { return lineRunning_; }

private:
    std::function<void(const InputEvent&)> listener_;
    bool muted_ = false;
    bool lineRunning_ = false;
};

}  // namespace kv
