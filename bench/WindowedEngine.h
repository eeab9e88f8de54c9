#pragma once
// An engine drawing into a real window through the OpenGL backend, for the benchmarks that time
// whole frames. Uses $DISPLAY when set, else its own Xvfb with Mesa's software rasteriser.
#include "content/Content.h"
#include "engine/core/Engine.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/window/SdlWindow.h"
#include "platform/rendering.h"
#include "testing/VirtualDisplay.h"

#include <cstdlib>
#include <memory>

namespace kv {

class WindowedEngine {
public:
    /// Opens a `width` x `height` window and registers the game's content, with vsync off so a
    /// frame is measured rather than the display's refresh. Null, with the reason, when it cannot.
    const char* Open(int width, int height) {
        if (!std::getenv("DISPLAY") && !test::VirtualDisplay::Get().ok()) return "no display and Xvfb could not start";
        Log::SetEcho(false);
        if (!window.Open({"Kestrovan benchmark", width, height, false})) return "no window";
        renderer = std::make_unique<GlRenderBackend>(window);
        engine.AddSystem(&window);
        engine.AddSystem(renderer.get());
        RegisterContent();
        QualitySettings::SetVSyncCount(0);
        return nullptr;
    }
    ~WindowedEngine() {
        if (!renderer) return;
        engine.RemoveSystem(renderer.get());
        engine.RemoveSystem(&window);
    }

    Engine engine;
    SdlWindow window;
    std::unique_ptr<GlRenderBackend> renderer;
};

}  // namespace kv
