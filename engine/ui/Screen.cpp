// The screen size the interface is laid out on.
#include "platform/ui.h"

#include <cmath>

namespace kv {

namespace {
// One screen per process: the window is the front end's, and it outlives any one Engine.
struct ScreenState {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpi = 0.0f;
};
ScreenState& State() {
    static ScreenState state;
    return state;
}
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

}  // namespace kv
