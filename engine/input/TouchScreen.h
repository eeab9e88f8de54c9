#pragma once
// The touches and the mouse behind Input: devices and the console queue raw changes; each frame
// they land at its start (one phase change per finger per frame), and in the interface phase the
// same changes go to the event system as pointer events (the mouse is pointer 0).
#include "engine/core/Engine.h"
#include "platform/input.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class TouchScreen final : public EngineService, public EngineSystem {
public:
    TouchScreen();
    ~TouchScreen() override;

    static TouchScreen& Of(Engine& engine) { return engine.Service<TouchScreen>(); }

    /// A raw change of one finger: Began, Moved, Ended or Canceled, at a screen position.
    void QueueTouch(int fingerId, TouchPhase phase, Vector2 position);
    void QueueMouseMove(Vector2 position);
    void QueueMouseButton(int button, bool down, Vector2 position);
    void QueueMouseWheel(float steps);
    /// The pointer left the window: hover ends, a held left button ends its touch.
    void QueueMouseLeave();
    /// The window lost focus: its releases will never arrive, so every touch is canceled and
    /// every mouse button let go.
    void QueueCancelAll();

    const std::vector<Touch>& touches() const { return touches_; }
    Vector2 mousePosition() const { return mouse_; }
    Vector2 mouseDelta() const { return mouseDelta_; }
    /// Axis units per pixel of mouse movement, as "Mouse X" and "Mouse Y" read it.
    static constexpr float kMouseAxisScale = 0.1f;
    float wheel() const { return wheel_; }
    bool mouseHeld(int b) const { return Valid(b) && held_[static_cast<std::size_t>(b)]; }
    bool mouseDown(int b) const { return Valid(b) && down_[static_cast<std::size_t>(b)]; }
    bool mouseUp(int b) const { return Valid(b) && up_[static_cast<std::size_t>(b)]; }

    /// True the first time an axis name that Input does not know is asked for.
    bool FirstAskForUnknownAxis(std::string_view name);

    SystemSlot slot() const override { return SystemSlot::Touches; }
    void BeginFrame() override;
    void AfterUpdate() override;

private:
    enum class Kind { Touch, MouseMove, MouseButton, MouseWheel, MouseLeave, CancelAll };
    struct Change {
        Kind kind;
        int id = 0;  // finger, or mouse button
        TouchPhase phase = TouchPhase::Began;
        bool down = false;
        Vector2 position;
        float steps = 0.0f;
    };
    enum class PointerCall { Down, Move, Up, Leave };
    struct Dispatch {
        PointerCall call;
        int pointerId;
        Vector2 position;
    };
    static bool Valid(int b) { return b >= 0 && b < 3; }
    Touch* Find(int fingerId);
    struct Frame;  // what already changed in the frame being applied
    /// Applies one change; false when it must wait for the next frame.
    bool Apply(const Change& c, Frame& frame);
    void ApplyTouch(int fingerId, TouchPhase phase, Vector2 position, Frame& frame);

    std::vector<Change> queue_;
    std::vector<Touch> touches_;
    std::vector<float> lastChange_;  // per touch, parallel to touches_
    std::vector<Dispatch> dispatch_;
    std::array<bool, 3> held_{}, down_{}, up_{};
    Vector2 mouse_, mouseDelta_;
    float wheel_ = 0.0f;
    bool mouseTouch_ = false;  // touch 0 belongs to the mouse
    bool hovering_ = false;
    std::vector<std::string> unknownAxes_;
};

}  // namespace kv
