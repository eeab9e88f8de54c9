// Pointer, keys, controllers and touches, each landing on the frame after it is queued.
#include "app/console/Console.h"
#include "app/console/ConsoleCommands.h"
#include "engine/input/Gamepads.h"
#include "engine/input/Keyboard.h"
#include "engine/input/TouchScreen.h"
#include "platform/ui.h"

#include <cmath>

namespace kv {

namespace {

// Lets one handler serve three commands: Tap is the press and the release together, Down and Up
// are one half each.
enum class Stroke { Tap, Down, Up };

// A missing object is an error, while an object the pointer could not act on is a normal reply
// with hit false. This handler ticks no frame itself, unlike the key, text and touch handlers.
void PointerCommand(CommandCall& c, Stroke stroke) {
    if (!c.Need(2, "click|down|up PATH")) return;
    GameObject* target = Console::Resolve(c[1]);
    if (!target) return c.Error("no object at " + c[1]);
    bool hit = stroke == Stroke::Tap    ? UiPointer::Click(target)
               : stroke == Stroke::Down ? UiPointer::Press(target)
                                        : UiPointer::Release(target);
    c.Reply({{"hit", hit}});
}

void KeyCommand(CommandCall& c, Stroke stroke) {
    if (!c.Need(2, "key NAME")) return;
    auto key = KeyFromName(c[1]);
    if (!key) return c.Error("unknown key: " + c[1]);
    auto& keyboard = Keyboard::Of(c.engine());
    // Tap passes both tests, so the press is queued before its release. Down skips the second test
    // and leaves the key held until a later keyup; Up skips the first.
    if (stroke != Stroke::Up) keyboard.QueueDown(*key);
    if (stroke != Stroke::Down) keyboard.QueueUp(*key);
    // The press lands on the next frame; a tap also needs the frame after it for the release.
    c.engine().TickFrames(stroke == Stroke::Tap ? 2 : 1);
}

void TypeCommand(CommandCall& c) {
    if (!c.Need(2, "type TEXT")) return;
    std::string text = c[1];
    // Tokenize has already dropped the blanks between words, so they are joined again with one
    // space each. Text with several spaces in a row must be quoted to keep them.
    for (std::size_t i = 2; i < c.size(); ++i) text += " " + c[i];
    auto& keyboard = Keyboard::Of(c.engine());
    keyboard.QueueText(text);
    c.engine().TickFrames(1);  // the text lands on the next frame, in the focused field
    // typedTaken is read after the tick because the text is not delivered before that frame;
    // asking earlier would not tell about this text.
    c.Reply({{"typed", keyboard.typedTaken()}});
}

// Checks run from general to specific: the pad number, then connect, which needs a free number,
// then the guard that the pad is connected, which the remaining actions rely on.
void PadCommand(CommandCall& c) {
    if (!c.Need(3, "pad N connect|disconnect|down BUTTON|up BUTTON|axis AXIS VALUE")) return;
    long long number = 0;
    auto& pads = Gamepads::Of(c.engine());
    const std::string& what = c[2];
    // Checked as a long long before the cast, so a huge number is refused instead of being cut
    // down to a valid pad.
    if (!ParseArg(c[1], number) || number < 1 || number > 16) return c.Error("pad: N must be 1 to 16");
    int pad = static_cast<int>(number);
    if (what == "connect") {
        if (pads.connected(pad)) return c.Error("pad " + c[1] + " is already connected");
        // Numbers go in connection order: connect the ones below first.
        int got = pads.Connect();
        // Connect chooses the number, not the caller. If "pad 3 connect" is handed number 1, that
        // controller is disconnected again, so the failed command leaves no extra one behind, and
        // the error names 1 as the one to connect first.
        if (got != pad) {
            pads.Disconnect(got);
            return c.Error("pad: the next controller to connect is number " + std::to_string(got));
        }
        return c.Reply({{"pad", pad}});
    }
    // Comes before the action is looked at, so even a misspelt action on an unconnected pad gets
    // this error.
    if (!pads.connected(pad)) return c.Error("pad " + c[1] + " is not connected");
    if (what == "disconnect") {
        pads.Disconnect(pad);
        c.engine().TickFrames(1);
        return;
    }
    if (what == "down" || what == "up") {
        if (!c.Need(4, "pad N down|up BUTTON")) return;
        auto button = GamepadButtonFromName(c[3]);
        if (!button) return c.Error("unknown controller button: " + c[3]);
        // The button change is queued, so a frame is run to deliver it before the next script
        // line.
        pads.QueueButton(pad, *button, what == "down");
        c.engine().TickFrames(1);
        return;
    }
    if (what == "axis") {
        double value = 0;
        if (!c.Need(5, "pad N axis AXIS VALUE")) return;
        auto axis = GamepadAxisFromName(c[3]);
        if (!axis) return c.Error("unknown controller axis: " + c[3]);
        if (!ParseArg(c[4], value)) return c.Error("bad axis value: " + c[4]);
        // No frame runs here, so a script can set several axes and then let one "frames 1" show
        // them to the game together. The value is passed on as given, with no range check at this
        // point.
        pads.SetAxis(pad, *axis, static_cast<float>(value));
        return;
    }
    c.Error("pad: connect, disconnect, down, up or axis");
}

// All five words are needed for each phase, so a lifted finger has to name its position too.
// Everything is checked before the touch is queued, so a bad line changes nothing.
void TouchCommand(CommandCall& c) {
    if (!c.Need(5, "touch ID down|move|up X Y")) return;
    long long id = 0;
    double x = 0, y = 0;
    if (!ParseArg(c[1], id) || id < 0 || id > 99) return c.Error("touch: ID must be 0 to 99");
    const std::string& what = c[2];
    if (what != "down" && what != "move" && what != "up") return c.Error("touch: down, move or up");
    if (!ParseArg(c[3], x) || !ParseArg(c[4], y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6)
        return c.Error("touch: bad position");
    // The test above leaves three words, so the last branch can only be "up".
    TouchPhase phase = what == "down" ? TouchPhase::Began : what == "move" ? TouchPhase::Moved : TouchPhase::Ended;
    TouchScreen::Of(c.engine()).QueueTouch(static_cast<int>(id), phase, {static_cast<float>(x), static_cast<float>(y)});
    c.engine().TickFrames(1);  // the change lands on the next frame
}

}  // namespace

void AddInputCommands(CommandTable& table) {
    // A command's run takes the call alone, so small lambdas supply the stroke that the shared
    // handlers need as a second argument.
    table.Add({"click", "PATH", "presses and releases the pointer on an object",
               [](CommandCall& c) { PointerCommand(c, Stroke::Tap); }});
    table.Add({"down", "PATH", "presses the pointer on an object", [](CommandCall& c) { PointerCommand(c, Stroke::Down); }});
    table.Add({"up", "PATH", "releases the pointer on an object", [](CommandCall& c) { PointerCommand(c, Stroke::Up); }});
    table.Add({"key", "NAME", "taps a key (two frames)", [](CommandCall& c) { KeyCommand(c, Stroke::Tap); }});
    table.Add({"keydown", "NAME", "presses a key (one frame)", [](CommandCall& c) { KeyCommand(c, Stroke::Down); }});
    table.Add({"keyup", "NAME", "releases a key (one frame)", [](CommandCall& c) { KeyCommand(c, Stroke::Up); }});
    table.Add({"type", "TEXT", "types text into the focused text field (one frame); {\"typed\": false} when none took it",
               TypeCommand});
    table.Add({"pad", "N connect|disconnect|down BUTTON|up BUTTON|axis AXIS VALUE", "drives game controller N", PadCommand});
    table.Add({"touch", "ID down|move|up X Y", "a finger on the screen, in pixels", TouchCommand});
}

}  // namespace kv
