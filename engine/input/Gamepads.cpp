/*
 * Turns controller input that arrives at any moment into state the game reads frame by frame.
 * Button changes wait in queue_ until BeginFrame applies them to a pad's held, down and up arrays,
 * while axes and gyro overwrite the pad's state at once. The connecting, queuing and setting calls
 * tell InputTap before they check their arguments, so the tap is also told of input that is then
 * dropped. A disconnected pad stays in pads_, marked as leaving and hidden by Pad(), until its
 * releases have been shown.
 */
#include "engine/input/Gamepads.h"
#include "engine/input/InputTap.h"

#include "engine/input/InputNames.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <cmath>

namespace kv {

namespace {
// The position in this table is the enumerator's value, because the lookup casts the index to
// GamepadButton. A name put in the wrong place compiles and quietly means another button.
constexpr std::array<std::string_view, Gamepads::kButtons> kButtonNames = {
    "A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStick", "RightStick", "LeftShoulder", "RightShoulder",
    "DpadUp", "DpadDown", "DpadLeft", "DpadRight", "Misc1", "Paddle1", "Paddle2", "Paddle3", "Paddle4", "Touchpad"};
constexpr std::array<std::string_view, Gamepads::kAxes> kAxisNames = {"LeftX",       "LeftY",       "RightX",
                                                                       "RightY",      "TriggerLeft", "TriggerRight"};
}  // namespace

std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) {
    for (std::size_t i = 0; i < kButtonNames.size(); ++i)
        if (SameIgnoringCase(kButtonNames[i], name)) return static_cast<GamepadButton>(i);
    return std::nullopt;
}

std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name) {
    for (std::size_t i = 0; i < kAxisNames.size(); ++i)
        if (SameIgnoringCase(kAxisNames[i], name)) return static_cast<GamepadAxis>(i);
    return std::nullopt;
}

Gamepads::Gamepads() { Engine::Current().AddSystem(this); }
Gamepads::~Gamepads() {
    if (Engine::Exists()) Engine::Current().RemoveSystem(this);
}

// Skips a leaving pad, so a disconnected number counts as absent even while its entry still
// exists. The pointer goes into pads_ and is invalid once Connect or BeginFrame adds or erases an
// entry.
Gamepads::State* Gamepads::Pad(int joystick) {
    for (State& s : pads_)
        if (s.number == joystick && !s.leaving) return &s;
    return nullptr;
}
const Gamepads::State* Gamepads::Pad(int joystick) const { return const_cast<Gamepads*>(this)->Pad(joystick); }

int Gamepads::Connect() {
    InputTap::Note(InputEvent::Of(InputEvent::Kind::PadConnect));
    // Leaving pads still occupy their number here, so a new controller cannot share one with a pad
    // whose releases are pending. With 1 and 3 present, the new pad gets 2.
    int number = 1;
    while (std::any_of(pads_.begin(), pads_.end(), [&](const State& s) { return s.number == number; })) ++number;
    State s;
    s.number = number;
    pads_.push_back(s);
    return number;
}

void Gamepads::Disconnect(int joystick) {
    InputTap::Note(InputEvent::Of(InputEvent::Kind::PadDisconnect, joystick));
    State* s = Pad(joystick);
    if (!s) return;
    // held is left as it is, because BeginFrame copies it into up to report the releases.
    s->leaving = true;
    s->axes.fill(0.0f);
    s->hasGyro = false;
    std::erase_if(queue_, [&](const Change& c) { return c.joystick == joystick; });
}

void Gamepads::QueueButton(int joystick, GamepadButton button, bool down) {
    InputTap::Note(InputEvent::Of(InputEvent::Kind::PadButton, joystick, static_cast<int32_t>(button), down ? 1.0f : 0.0f));
    // BeginFrame indexes the button arrays without a range check, so an index out of range has to
    // stop here.
    if (!Pad(joystick) || Index(button) >= kButtons) {
        Log::Warning("[Input] button {} of joystick {}, which is not connected: ignored", Index(button), joystick);
        return;
    }
    queue_.push_back({joystick, button, down});
}

void Gamepads::SetAxis(int joystick, GamepadAxis axis, float value) {
    InputTap::Note(InputEvent::Of(InputEvent::Kind::PadAxis, joystick, static_cast<int32_t>(axis), value));
    State* s = Pad(joystick);
    auto a = static_cast<std::size_t>(axis);
    // std::clamp lets a NaN through, and it would then spoil the sum in axisOnAll. A value that is
    // not finite leaves the previous one in place.
    if (!s || a >= kAxes || !std::isfinite(value)) return;
    bool trigger = axis == GamepadAxis::TriggerLeft || axis == GamepadAxis::TriggerRight;
    s->axes[a] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
}

void Gamepads::SetGyro(int joystick, Vector3 radiansPerSecond) {
    InputTap::Note(InputEvent::Of(InputEvent::Kind::PadGyro, joystick, 0, radiansPerSecond.x, radiansPerSecond.y, radiansPerSecond.z));
    if (State* s = Pad(joystick)) {
        s->hasGyro = true;
        s->gyro = radiansPerSecond;
    }
}

int Gamepads::count() const {
    return static_cast<int>(std::count_if(pads_.begin(), pads_.end(), [](const State& s) { return !s.leaving; }));
}

bool Gamepads::held(int j, GamepadButton b) const {
    const State* s = Pad(j);
    return s && Index(b) < kButtons && s->held[Index(b)];
}
bool Gamepads::down(int j, GamepadButton b) const {
    const State* s = Pad(j);
    return s && Index(b) < kButtons && s->down[Index(b)];
}
// Walks pads_ directly, since Pad() would hide a leaving controller.
bool Gamepads::up(int j, GamepadButton b) const {
    // A controller pulled out this frame still reports its releases.
    for (const State& s : pads_)
        if (s.number == j && Index(b) < kButtons && s.up[Index(b)]) return true;
    return false;
}
bool Gamepads::heldOnAny(GamepadButton b) const {
    return std::any_of(pads_.begin(), pads_.end(),
                       [&](const State& s) { return !s.leaving && Index(b) < kButtons && s.held[Index(b)]; });
}

float Gamepads::axisOnAll(GamepadAxis a) const {
    // The dead zone is applied per pad before adding, and the sum is not clamped: two sticks
    // pushed fully right give 2.
    float sum = 0.0f;
    for (const State& s : pads_)
        if (!s.leaving) sum += axis(s.number, a);
    return sum;
}

float Gamepads::axis(int j, GamepadAxis a) const {
    const State* s = Pad(j);
    auto i = static_cast<std::size_t>(a);
    if (!s || i >= kAxes) return 0.0f;
    float v = s->axes[i];
    bool trigger = a == GamepadAxis::TriggerLeft || a == GamepadAxis::TriggerRight;
    if (trigger) return v;
    // Rescaled past the dead zone, so that a resting stick reads 0 and a full one 1.
    if (std::fabs(v) < kStickDeadZone) return 0.0f;
    // A stick at -0.575 gives (0.575 - 0.15) / 0.85 = 0.5, and copysign makes it -0.5. The result
    // starts from 0 at the dead zone's edge, so there is no jump.
    return std::copysign((std::fabs(v) - kStickDeadZone) / (1.0f - kStickDeadZone), v);
}

Gyroscope Gamepads::gyro() const {
    // The order is that of connecting, not of numbers: a pad that reused number 1 comes after an
    // older pad 2.
    for (const State& s : pads_)
        if (!s.leaving && s.hasGyro) return {true, s.gyro};
    return {};
}

// A leaving pad that held buttons lasts for three calls: the first turns held into up, the second
// clears up, and the third finds both empty and erases it. Its number becomes free at that point.
void Gamepads::BeginFrame() {
    // Controllers that left last frame are forgotten; the ones leaving now release what they held.
    std::erase_if(pads_, [](const State& s) { return s.leaving && std::none_of(s.up.begin(), s.up.end(), [](bool b) { return b; }) &&
                                                     std::none_of(s.held.begin(), s.held.end(), [](bool b) { return b; }); });
    for (State& s : pads_) {
        s.down.fill(false);
        s.up.fill(false);
        if (s.leaving) {
            s.up = s.held;
            s.held.fill(false);
        }
    }
    std::vector<Change> later;
    std::vector<std::pair<int, std::size_t>> touched;
    for (const Change& c : queue_) {
        State* s = Pad(c.joystick);
        if (!s) continue;
        std::pair<int, std::size_t> key{c.joystick, Index(c.button)};
        // A button that already changed in this frame keeps its further changes in order for
        // later: press, release, press queued together show as down, up, down over three frames.
        if (std::find(touched.begin(), touched.end(), key) != touched.end()) {
            later.push_back(c);
            continue;
        }
        touched.push_back(key);
        std::size_t i = Index(c.button);
        // A press of a held button raises no new down, and a release of a free one raises no up,
        // yet either uses up the button's change for this frame.
        if (c.down && !s->held[i]) s->down[i] = true;
        if (!c.down && s->held[i]) s->up[i] = true;
        s->held[i] = c.down;
    }
    queue_ = std::move(later);
}

}  // namespace kv
