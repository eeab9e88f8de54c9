#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context. Resizable; F11 toggles
// full screen; closing it asks the app to quit. Each frame (BeginFrame) it drains SDL's event
// queue: it keeps the Screen's resolution equal to the drawable size and hands every event to
// the listeners added with AddEventListener (the app hooks the game's input in there). SDL types stay in engine/.
#include "engine/core/Engine.h"

#include <SDL2/SDL.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kv {

class SdlWindow final : public EngineSystem {
public:
    using EventListener = std::function<void(const SDL_Event&)>;

    struct Options {
        std::string title = "Kestrovan";
        int width = 1280;
        int height = 720;
        bool hidden = false;  ///< for tests and benchmarks under a virtual display
    };

    SdlWindow() = default;
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// Opens the window and its GL context; false, with a logged reason, when there is no display.
    [[nodiscard]] bool Open(const Options& options);
    bool isOpen() const { return window_ != nullptr; }
    /// The window was closed (or SDL_QUIT arrived).
    bool quitRequested() const { return quit_; }

    /// Called with every SDL event, in arrival order, at the start of each frame. Returns a token
    /// for RemoveEventListener.
    int AddEventListener(EventListener listener);
    void RemoveEventListener(int token);

    int drawableWidth() const;
    int drawableHeight() const;
    void SetSize(int width, int height);
    void ToggleFullscreen();
    /// Shows the PNG at `file` as the window's icon; a missing or unreadable file is logged once
    /// and the window keeps the desktop's default icon. False when no icon was set.
    bool SetIcon(const std::filesystem::path& file);
    /// Swaps the buffers, with vsync as the quality settings say.
    void Present();

    SystemSlot slot() const override { return SystemSlot::Window; }
    void BeginFrame() override;

private:
    void Handle(const SDL_Event& e);
    void SyncScreen();

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool quit_ = false;
    int swapInterval_ = -2;  // unknown until first Present
    int nextToken_ = 1;
    std::vector<std::pair<int, EventListener>> listeners_;
};

}  // namespace kv
