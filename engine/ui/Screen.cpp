// The screen size the interface is laid out on.
#include "engine/core/Engine.h"
#include "platform/ui.h"

#include <cmath>

namespace kv {

namespace {
// Per engine, so that one test's screen size never leaks into the next; the front end sets it
// from its window.
struct ScreenState final : EngineService {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpi = 0.0f;
    FullScreenMode mode = FullScreenMode::Windowed;
};
ScreenState& State() { return Engine::Current().Service<ScreenState>(); }
}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
float Screen::dpi() { return State().dpi; }

void Screen::SetResolution(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Warning("[Screen] SetResolution({}, {}): a screen is at least 1 x 1 pixel; kept {} x {}", width,
                     height, State().width, State().height);
        return;
    }
    State().width = width;
    State().height = height;
}

void Screen::SetDpi(float dpi) {
    if (!std::isfinite(dpi) || dpi < 0.0f) {
        Log::Warning("[Screen] SetDpi({}): dots per inch are 0 (unknown) or more; kept {}", dpi, State().dpi);
        return;
    }
    State().dpi = dpi;
}

FullScreenMode Screen::fullScreenMode() { return State().mode; }
void Screen::SetFullScreenMode(FullScreenMode mode) { State().mode = mode; }

const char* Screen::FullScreenModeName(FullScreenMode mode) {
    switch (mode) {
        case FullScreenMode::ExclusiveFullScreen: return "ExclusiveFullScreen";
        case FullScreenMode::FullScreenWindow: return "FullScreenWindow";
        case FullScreenMode::MaximizedWindow: return "MaximizedWindow";
        case FullScreenMode::Windowed: return "Windowed";
    }
    return "Windowed";
}

}  // namespace kv
