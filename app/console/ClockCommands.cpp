// Game time, scenes and the app's focus.
#include "app/console/ConsoleCommands.h"
#include "platform/ads.h"

namespace kv {

namespace {

// Counted in frames, not real time: 60 * 120 gives 7200.
constexpr int kSceneLoadFrameLimit = 60 * 120;  // two minutes of game time at 60 fps

void FramesCommand(CommandCall& c) {
    long long frames = 0;
    if (!c.Need(2, "frames N")) return;
    // The upper bound is far below what an int can hold, so the cast cannot change the count. Zero
    // is accepted.
    if (!ParseArg(c[1], frames) || frames < 0 || frames > 10'000'000) return c.Error("bad frame count");
    c.engine().TickFrames(static_cast<int>(frames));
}

void WaitCommand(CommandCall& c) {
    double seconds = 0;
    if (!c.Need(2, "wait SECONDS")) return;
    if (!ParseArg(c[1], seconds) || seconds < 0 || seconds > 100'000) return c.Error("bad seconds");
    c.engine().RunFor(seconds);
}

void LoadSceneCommand(CommandCall& c) {
    if (!c.Need(2, "scene NAME")) return;
    const std::string& name = c[1];
    if (!SceneManager::Exists(name)) return c.Error("unknown scene: " + name);
    // The load finishes over later frames, and this handler runs them itself, so the next script
    // line does not start while the load is still going. After 7200 frames without isDone the wait
    // gives up.
    auto op = SceneManager::LoadSceneAsync(name);
    if (!c.engine().RunUntil([&] { return op->isDone(); }, kSceneLoadFrameLimit))
        return c.Error("scene did not become active: " + name);
    // A finished load is not proof of success, so the active scene's name is checked too. Both
    // sides are lowered: "scene GARAGE" passes when the active scene is called Garage.
    if (ToLower(SceneManager::GetActiveScene().name()) != ToLower(name))
        return c.Error("scene failed to load: " + name);
}

// What the window does when the app loses or regains the screen.
void FocusCommand(CommandCall& c) {
    if (!c.Need(2, "focus gained|lost")) return;
    if (c[1] != "gained" && c[1] != "lost") return c.Error("focus takes gained or lost");
    // Other words were refused above, so what is not "gained" is "lost" here.
    MobileAds::SetAppState(c[1] == "gained" ? AppState::Foreground : AppState::Background);
}

}  // namespace

void AddClockCommands(CommandTable& table) {
    table.Add({"quit", "", "ends the script", [](CommandCall& c) { c.Quit(); }});
    table.Add({"frames", "N", "runs N frames", FramesCommand});
    table.Add({"wait", "SECONDS", "runs the frames of SECONDS of game time", WaitCommand});
    table.Add({"scene", "NAME", "loads a scene and waits until it is active", LoadSceneCommand});
    table.Add({"focus", "gained|lost", "the app gains or loses the screen", FocusCommand});
}

}  // namespace kv
