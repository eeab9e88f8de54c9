/*
 * Runs one SDL window and its GL context from start to teardown. Open must succeed first; until
 * then the sizing, icon and Present calls find no window and do nothing or report zero. In each
 * frame BeginFrame gives every polled event to Handle and then to the listeners, and Present ends
 * the frame with the buffer swap. Size and mode changes all meet in SyncScreen, which compares the
 * window with Screen and passes on only the differences.
 */
#include "engine/input/InputTap.h"
#include "engine/window/SdlWindow.h"

#include "engine/input/Keyboard.h"
#include "platform/rendering.h"
#include "platform/ui.h"

#include "platform/files.h"

#include <stb/stb_image.h>

#include <memory>

namespace kv {

// The context goes before the window it was made for. The subsystem is released only if Open
// succeeded, since a failed Open has already released it and left both pointers null.
SdlWindow::~SdlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_ || context_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::Open(const Options& options) {
    // The desktop matches the window to the game's menu entry and icon: by this class on X11 (the
    // entry's StartupWMClass), by the entry's own name on Wayland.
    SDL_SetHint("SDL_VIDEO_X11_WMCLASS", "kestrovan");
    SDL_SetHint("SDL_VIDEO_WAYLAND_WMCLASS", "org.kestrovan.Kestrovan");
    // SDL counts subsystem starts, so each failure below this point pairs this one with its own
    // SDL_QuitSubSystem.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("[Window] No display: {}", SDL_GetError());
        return false;
    }
    // SDL falls back to drivers that show nothing; a player needs a real display, so only take
    // those when asked for by name.
    std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // An SDL_VIDEODRIVER that is set but empty counts as not asked for.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        Log::Error("[Window] No display: SDL found only its '{}' video driver", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // GL attributes apply to windows and contexts created later, so they must all be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    // Anti-aliasing is chosen with the window; a display that cannot multisample gets none.
    for (int samples : {QualitySettings::antiAliasing(), 0}) {
        // With antiAliasing() at 4 the loop tries 4 samples, then 0. With it at 0 the first
        // failure ends the loop, as a second try would be the same.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, flags);
        if (window_) context_ = SDL_GL_CreateContext(window_);
        if (context_) break;
        // A window without a context is not reused: the sample count is fixed when the window is
        // created, so the next try needs a new one.
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (samples == 0) break;
        Log::Warning("[Window] {}x anti-aliasing is not available ({}); drawing without", samples, SDL_GetError());
    }
    if (!context_) {
        Log::Error("[Window] No window with an OpenGL 3.3 core context: {}", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // Gives Screen the real drawable size before the first frame, which may differ from the size
    // in options.
    SyncScreen();
    return true;
}

int SdlWindow::AddEventListener(EventListener listener) {
    // Tokens count up from 1 and are not handed out again after a removal, so an old token cannot
    // remove a newer listener.
    listeners_.emplace_back(nextToken_, std::move(listener));
    return nextToken_++;
}

void SdlWindow::RemoveEventListener(int token) {
    std::erase_if(listeners_, [token](const auto& l) { return l.first == token; });
}

// Counted in pixels, not window units: on a display scaled by 2, a window 1280 wide can report
// 2560.
int SdlWindow::drawableWidth() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int SdlWindow::drawableHeight() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void SdlWindow::SetSize(int width, int height) {
    if (!window_) return;
    // Takes window units. If the desktop applies the size later, the size event or the next
    // BeginFrame picks it up.
    SDL_SetWindowSize(window_, width, height);
    SyncScreen();
}

void SdlWindow::ToggleFullscreen() {
    if (!window_) return;
    // The desktop flag includes the plain full screen bit, so this is true for either kind of full
    // screen, and both toggle back to a window.
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::Warning("[Window] Full screen could not be toggled: {}", SDL_GetError());
    SyncScreen();
}

void SdlWindow::SyncScreen() {
    int w = drawableWidth(), h = drawableHeight();
    // A zero size, as when there is no window, leaves the last resolution in place.
    if (w > 0 && h > 0 && (w != Screen::width() || h != Screen::height())) {
        InputTap::Note(InputEvent::Of(InputEvent::Kind::Resize, w, h));
        Screen::SetResolution(w, h);
    }
    if (!window_) return;
    Uint32 flags = SDL_GetWindowFlags(window_);
    // The whole desktop mask is compared first because it contains the SDL_WINDOW_FULLSCREEN bit;
    // testing that bit first would report desktop full screen as exclusive.
    FullScreenMode mode = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP ? FullScreenMode::FullScreenWindow
                          : (flags & SDL_WINDOW_FULLSCREEN)                                        ? FullScreenMode::ExclusiveFullScreen
                          : (flags & SDL_WINDOW_MAXIMIZED)                                         ? FullScreenMode::MaximizedWindow
                                                                                                   : FullScreenMode::Windowed;
    if (mode != Screen::fullScreenMode()) Screen::SetFullScreenMode(mode);
}

void SdlWindow::Present() {
    if (!window_) return;
    int want = QualitySettings::vSyncCount() > 0 ? 1 : 0;
    // The starting value -2 equals neither 0 nor 1, so the first Present sets the interval. The
    // wanted value is stored even if the driver refuses it, which avoids asking again every frame.
    if (want != swapInterval_) {
        SDL_GL_SetSwapInterval(want);  // not every driver can change it; the frame goes on either way
        swapInterval_ = want;
    }
    SDL_GL_SwapWindow(window_);
}

void SdlWindow::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncScreen();
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            break;
        // A held key sends repeats; skipping them makes one press toggle once.
        case SDL_KEYDOWN:
            // Keys reach the game through the input listener (FeedSdlEvent); the window keeps F11.
            if (!e.key.repeat && e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
            break;
        default: break;
    }
}

void SdlWindow::BeginFrame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Handle runs first, so on a resize the listeners already find Screen updated. They must
        // not add or remove listeners from inside the call, because this loop is walking that same
        // vector.
        Handle(e);
        for (auto& [token, listener] : listeners_) listener(e);
    }
    // Catches changes Handle does not act on, such as a maximized state arriving without a size
    // event.
    SyncScreen();
}

bool SdlWindow::SetIcon(const std::filesystem::path& file) {
    if (!window_) return false;
    FileResult read = ReadRegularFile(file, 4u << 20);
    int w = 0, h = 0, channels = 0;
    // A failed read and a failed decode both end as null here. The last argument forces four
    // channels whatever the file holds, which the surface format below relies on.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        read.ok() ? stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(read.bytes.data()),
                                          static_cast<int>(read.bytes.size()), &w, &h, &channels, 4)
                  : nullptr,
        stbi_image_free);
    if (!pixels) {
        Log::Warning("[Window] No window icon: {} does not read as a picture", file.string());
        return false;
    }
    // The surface borrows the pixels, so they must outlive it. A row is w * 4 bytes: 64 pixels
    // take 256.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.get(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Warning("[Window] No window icon: {}", SDL_GetError());
        return false;
    }
    SDL_SetWindowIcon(window_, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
    Log::Info("[Window] The window's icon is {}", file.string());
    return true;
}

}  // namespace kv
