/*
 * Translates each SDL event into a call on Keyboard, TouchScreen or Gamepads of the current
 * engine. FeedSdlEvent is the single entry: it filters the event, converts coordinates and
 * numbering with the helpers above it, and passes the result on. SdlInputState, a service of the
 * engine, remembers between events which SDL finger or controller has which of our numbers. It
 * also runs as a system after each update, to switch SDL's text input. Finger ids and the mouse
 * share touch 0, so the left button's state is tracked here as well.
 */
#include "engine/input/sdl/SdlInput.h"

#include "engine/input/Gamepads.h"
#include "engine/input/Keyboard.h"
#include "engine/input/TouchScreen.h"
#include "platform/ui.h"

#include <SDL.h>

#include <algorithm>
#include <map>

namespace kv {

namespace {

// Our numbering is SDL's, so that "joystick 1 button 10" means the same in both.
static_assert(static_cast<int>(GamepadButton::Count) == SDL_CONTROLLER_BUTTON_MAX);
// Equal counts would not reveal a changed order, so single entries are pinned too. FeedSdlEvent
// casts SDL's button and axis numbers straight to our enums and depends on this.
static_assert(static_cast<int>(GamepadButton::RightShoulder) == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
static_assert(static_cast<int>(GamepadButton::Touchpad) == SDL_CONTROLLER_BUTTON_TOUCHPAD);
static_assert(static_cast<int>(GamepadAxis::Count) == SDL_CONTROLLER_AXIS_MAX);
static_assert(static_cast<int>(GamepadAxis::TriggerRight) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

// Per engine: which SDL finger and controller is which of ours; and SDL's text input kept on
// exactly while a text field asks for text (SDL starts with it on).
class SdlInputState final : public EngineService, public EngineSystem {
public:
    // The engine holds a plain pointer to this system, so the destructor has to take it back out.
    SdlInputState() { Engine::Current().AddSystem(this); }
    ~SdlInputState() override {
        if (Engine::Exists()) Engine::Current().RemoveSystem(this);
        // The handles belong to SDL's controller subsystem and may be closed only while that is
        // still running.
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
            for (auto& [instance, pad] : pads)
                if (pad.controller) SDL_GameControllerClose(pad.controller);
    }
    struct Pad {
        int number = 0;
        SDL_GameController* controller = nullptr;  // null for events made without SDL running (tests)
    };
    SystemSlot slot() const override { return SystemSlot::Keys; }
    // Compares what is wanted with what SDL reports, and calls SDL only when the two differ.
    // Asking SDL itself, instead of keeping a flag, also covers its being on at the start.
    void AfterUpdate() override {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
        bool want = Keyboard::Of(Engine::Current()).textWanted();
        if (want == (SDL_IsTextInputActive() == SDL_TRUE)) return;
        if (want) SDL_StartTextInput();
        else SDL_StopTextInput();
    }

    // The key needs both ids, because a finger id is only meaningful together with its touch
    // device.
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers;
    std::map<SDL_JoystickID, Pad> pads;
    // Follows the button events as they are fed, ahead of the frame in which TouchScreen applies
    // them.
    bool mouseLeftHeld = false;

    // Returns the finger's id, giving it the smallest free one at first sight. With the left mouse
    // button held and one finger at 1, 0 and 1 are taken and the next finger gets 2. The id stays
    // the same until the finger is lifted or the window loses focus.
    int FingerId(SDL_TouchID touch, SDL_FingerID finger) {
        auto key = std::make_pair(touch, finger);
        if (auto it = fingers.find(key); it != fingers.end()) return it->second;
        int id = 0;
        auto taken = [&](int n) {
            // Touch 0 belongs to the mouse while its left button is down; a finger given 0 then
            // would mix two pointers in one touch.
            if (n == 0 && mouseLeftHeld) return true;
            return std::any_of(fingers.begin(), fingers.end(), [&](const auto& f) { return f.second == n; });
        };
        while (taken(id)) ++id;
        fingers[key] = id;
        return id;
    }
    // Connects an instance that is not known yet, so a button, axis or sensor event can be the
    // first sign of a pad. The controller handle stays null until OnControllerAdded fills it in.
    int PadNumber(SDL_JoystickID instance) {
        if (auto it = pads.find(instance); it != pads.end()) return it->second.number;
        int number = Gamepads::Of(Engine::Current()).Connect();
        pads[instance] = {number, nullptr};
        return number;
    }
};

SdlInputState& State() { return Engine::Current().Service<SdlInputState>(); }

// With an 800x600 window and a 1600x1200 screen both factors are 2, so the window point (100, 50)
// becomes (200, 1100). Without SDL video, or for an unknown window, the factors stay 1 and only y
// is flipped.
Vector2 WindowToScreen(Uint32 windowId, int x, int y) {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float sx = 1.0f, sy = 1.0f;
    // The window's size in SDL's units may differ from its drawable pixels (high-DPI displays).
    if (SDL_Window* window = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetWindowFromID(windowId) : nullptr) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        // A window with no area would divide by zero.
        if (ww > 0 && wh > 0) {
            sx = w / static_cast<float>(ww);
            sy = h / static_cast<float>(wh);
        }
    }
    return {static_cast<float>(x) * sx, h - static_cast<float>(y) * sy};
}

// Fractions outside 0..1 are pulled to the edge. On a screen 1000 pixels high, y 0.25 from the top
// becomes 750 from the bottom.
Vector2 FingerToScreen(float x, float y) {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return {std::clamp(x, 0.0f, 1.0f) * w, (1.0f - std::clamp(y, 0.0f, 1.0f)) * h};
}

// Our order is left, right, middle, which differs from SDL's. Further buttons give -1, which the
// caller drops.
int MouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// Queues a release for the keys that are held, and only those, so no key gets an up without a
// down. Counting starts at 1 because value 0 is left out.
void ReleaseAllKeys(Keyboard& keyboard) {
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
        if (keyboard.held(static_cast<KeyCode>(k))) keyboard.QueueUp(static_cast<KeyCode>(k));
}

// SDL's added event carries a device index, while its removed, button, axis and sensor events
// carry an instance id. The index is therefore used only to open the controller, and everything
// after that goes by instance.
void OnControllerAdded(int deviceIndex) {
    SdlInputState& state = State();
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        state.PadNumber(deviceIndex);  // made without SDL running: the index stands for the instance
        return;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Log::Warning("[Input] controller {} could not be opened: {}", deviceIndex, SDL_GetError());
        return;
    }
    SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (state.pads.count(instance)) {
        // SDL counts the opens of a controller, so this gives back only the extra one and the
        // first handle stays valid.
        SDL_GameControllerClose(controller);  // already open: SDL reports the ones present at start again
        return;
    }
    // PadNumber creates the map entry with a null handle, so it has to run before the handle is
    // stored.
    int number = state.PadNumber(instance);
    state.pads[instance].controller = controller;
    // SDL sends no gyro events until the sensor is switched on.
    if (SDL_GameControllerHasSensor(controller, SDL_SENSOR_GYRO))
        SDL_GameControllerSetSensorEnabled(controller, SDL_SENSOR_GYRO, SDL_TRUE);
    Log::Info("[Input] controller {} connected: {}", number, SDL_GameControllerName(controller));
}

// An instance that was never connected is ignored. The entry is erased last, since its number and
// handle are needed until then.
void OnControllerRemoved(SDL_JoystickID instance) {
    SdlInputState& state = State();
    auto it = state.pads.find(instance);
    if (it == state.pads.end()) return;
    Gamepads::Of(Engine::Current()).Disconnect(it->second.number);
    if (it->second.controller) SDL_GameControllerClose(it->second.controller);
    Log::Info("[Input] controller {} disconnected", it->second.number);
    state.pads.erase(it);
}

float AxisValue(Uint8 axis, Sint16 raw) {
    // The raw range is lopsided: -32768 / 32767 falls just below -1, and the max brings it back to
    // -1. For a stick's y, a raw 32767 (fully down) then becomes -1.
    float v = std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
    // SDL's stick y grows downwards; ours grows upwards.
    if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
    return v;
}

}  // namespace

// Most input is queued on its receiver here, so the order of the calls is the order in which the
// events were fed.
void FeedSdlEvent(const SDL_Event& e) {
    Engine& engine = Engine::Current();
    TouchScreen& screen = TouchScreen::Of(engine);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return;
            // The lookup uses the key symbol, not the physical position, so letters follow the
            // user's keyboard layout. Keys whose name we do not know are dropped.
            auto key = KeyFromName(SDL_GetKeyName(e.key.keysym.sym));
            if (!key) return;
            if (e.type == SDL_KEYDOWN) Keyboard::Of(engine).QueueDown(*key);
            else Keyboard::Of(engine).QueueUp(*key);
            return;
        }
        case SDL_TEXTINPUT: Keyboard::Of(engine).QueueText(e.text.text); return;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            screen.QueueMouseMove(WindowToScreen(e.motion.windowID, e.motion.x, e.motion.y));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            int button = MouseButton(e.button.button);
            if (button < 0) return;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Set at once and not when the queue is applied, so that a finger landing later in the
            // same batch of events already avoids id 0.
            if (button == 0) State().mouseLeftHeld = down;
            screen.QueueMouseButton(button, down, WindowToScreen(e.button.windowID, e.button.x, e.button.y));
            return;
        }
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            // The precise value keeps the fractions of a step that smooth wheels and touchpads
            // report.
            screen.QueueMouseWheel(e.wheel.preciseY);
            return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
                screen.QueueMouseLeave();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Releases while another window has focus never reach us: let go of everything now.
                ReleaseAllKeys(Keyboard::Of(engine));
                screen.QueueCancelAll();
                // The touches were just canceled, so their ids are free again. Keeping the entries
                // would block those numbers, as the matching finger-up events may not come.
                State().fingers.clear();
                State().mouseLeftHeld = false;
            }
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            SdlInputState& state = State();
            int id = state.FingerId(e.tfinger.touchId, e.tfinger.fingerId);
            TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
            screen.QueueTouch(id, phase, FingerToScreen(e.tfinger.x, e.tfinger.y));
            // Freed only after the id has been queued. If fingers 0 and 1 are down and 0 lifts, 1
            // keeps its id and the next finger gets 0.
            if (phase == TouchPhase::Ended) state.fingers.erase({e.tfinger.touchId, e.tfinger.fingerId});
            return;
        }
        case SDL_CONTROLLERDEVICEADDED: OnControllerAdded(e.cdevice.which); return;
        case SDL_CONTROLLERDEVICEREMOVED: OnControllerRemoved(e.cdevice.which); return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // Checked before the cast, which would otherwise make an enum value out of range, and
            // before PadNumber, so that a rejected event connects no pad.
            if (e.cbutton.button >= Gamepads::kButtons) return;
            int number = State().PadNumber(e.cbutton.which);
            Gamepads::Of(engine).QueueButton(number, static_cast<GamepadButton>(e.cbutton.button),
                                             e.type == SDL_CONTROLLERBUTTONDOWN);
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis >= Gamepads::kAxes) return;
            int number = State().PadNumber(e.caxis.which);
            Gamepads::Of(engine).SetAxis(number, static_cast<GamepadAxis>(e.caxis.axis),
                                         AxisValue(e.caxis.axis, e.caxis.value));
            return;
        }
        case SDL_CONTROLLERSENSORUPDATE:
            if (e.csensor.sensor != SDL_SENSOR_GYRO) return;
            Gamepads::Of(engine).SetGyro(State().PadNumber(e.csensor.which),
                                         {e.csensor.data[0], e.csensor.data[1], e.csensor.data[2]});
            return;
        default: return;
    }
}

}  // namespace kv
