/*
 * Refuses every capture with an error that tells the user what to do, and turns a valid resize
 * into a new Screen resolution, leaving it unchanged otherwise.
 */
#include "engine/render/null/NullRenderBackend.h"

#include "platform/ui.h"

namespace kv {

bool NullRenderBackend::RequestCapture(std::string& error) {
    error = "nothing is drawn headless: run without --headless for a screenshot";
    return false;
}

bool NullRenderBackend::Resize(int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "a size is at least 1 x 1";
        return false;
    }
    Screen::SetResolution(width, height);
    return true;
}

}  // namespace kv
