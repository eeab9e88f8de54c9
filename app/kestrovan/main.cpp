// kestrovan: the game. Starts in the menu scene as a player's launch does; with --headless it
// runs on a deterministic clock and can be driven by the automation console.
#include "app/console/Console.h"
#include "app/console/EmbeddedRooms.h"
#include "app/console/ServiceStartup.h"
#include "content/Content.h"
#include "content/world/PlayMap.h"
#include "engine/audio/sdl/SdlAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/files/DataFolderLock.h"
#include "engine/input/sdl/SdlInput.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/window/SdlWindow.h"
#include "game/flow/GameConfig.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/sky.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace fs = std::filesystem;

namespace {

fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "kestrovan";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/kestrovan";
    return fs::current_path() / "kestrovan-data";
}

// Frames on the wall clock until the window closes, no faster than the target frame rate.
void RunWindow(kv::Engine& engine, kv::SdlWindow& window) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!window.quitRequested() && !kv::Application::quitRequested()) {
        auto now = clock::now();
        engine.Tick(std::chrono::duration<double>(now - last).count());
        last = now;
        if (int fps = kv::QualitySettings::targetFrameRate(); fps > 0)
            std::this_thread::sleep_until(now + std::chrono::duration<double>(1.0 / fps));
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Kestrovan: a truck-driving game"};
    bool headless = false, console = false;
    std::string script, dataDir, mapFile;
    uint32_t seed = 0;
    bool seedGiven = false;
    int fps = 60;
    cli.add_flag("--headless", headless, "Run without a window, on a deterministic clock");
    cli.add_option("--script", script, "Run automation console commands from FILE")->check(CLI::ExistingFile);
    cli.add_flag("--console", console, "Read automation console commands from standard input");
    cli.add_option("--data-dir", dataDir, "The persistent data folder");
    cli.add_option("--map", mapFile, "The map description the play scene builds (instead of the first map)");
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the game's random numbers");
    cli.add_option("--fps", fps, "Frame rate of the headless clock")->check(CLI::Range(1, 1000));
    CLI11_PARSE(cli, argc, argv);
    seedGiven = seedOpt->count() > 0;

    fs::path data = dataDir.empty() ? DefaultDataDir() : fs::path(dataDir);
    std::error_code ec;
    if (fs::exists(data, ec) && !fs::is_directory(data, ec))
        std::cerr << "kestrovan: the data folder " << data << " is a file, not a folder: nothing is kept this run\n";
    else if (fs::create_directories(data, ec); ec)
        std::cerr << "kestrovan: cannot create the data folder " << data << ": " << ec.message() << "\n";
    // A second game on the same folder would fight the first for the store's lock and truncate its log.
    kv::DataFolderLock folderLock(data);
    if (folderLock.held())
        kv::Log::SetFile((data / "kestrovan.log").string());
    else
        kv::Log::Warning("[App] The data folder {} is in use by another game: this one runs on a copy of the "
                         "preferences, keeps no changes and writes no log file",
                         data.string());

    bool scripted = !script.empty() || console;
    // The desktop game runs on the wall clock; a script keeps the deterministic clock, window or not.
    bool realTime = !headless && !scripted;

    kv::GameConfig config = kv::GameConfig::Load(data / "config.json");
    kv::EngineOptions options;
    options.frameDelta = 1.0 / fps;
    options.seed = seedGiven ? seed
                             : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    options.prefs = folderLock.held() ? kv::PreferenceStore::OpenFile(data / "prefs.sqlite")
                                      : kv::PreferenceStore::OpenCopy(data / "prefs.sqlite");
    options.productName = config.GameName;
    options.version = config.VersionName;
    options.dataPath = data.string();
    options.abortOnMissingReference = false;  // a player's game logs the failed call and plays on
    auto started = std::chrono::steady_clock::now();
    if (realTime)
        options.realClock = [started] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        };
    int status = 0;
    // Before the engine, and stopped after it: the embedded server outlives every request.
    kv::ServiceStartup services(config, data, /*launchBrowser=*/!headless);
    {
        kv::Engine engine(std::move(options));
        kv::MobileAds::Configure(config.AdSettings());
        kv::Network::settings() = config.NetSettings();
        kv::InstallEmbeddedRoomServer(services.accountSecret(), services.embedded());
        kv::Sky::SetDefaultDayLength(static_cast<float>(config.DayLength));
        services.Attach(engine);
        kv::SdlWindow window;
        std::unique_ptr<kv::GlRenderBackend> renderer;
        if (!headless) {
            if (!window.Open({})) {
                std::cerr << "kestrovan: no window could be opened (see the log); use --headless without a display\n";
                return 1;
            }
            renderer = std::make_unique<kv::GlRenderBackend>(window);
            if (!renderer->ok()) {
                std::cerr << "kestrovan: OpenGL 3.3 is not available; use --headless\n";
                return 1;
            }
            engine.AddSystem(&window);
            engine.AddSystem(renderer.get());
            kv::RenderHost::Of(engine).Attach(renderer.get());
            // Keys, mouse, touches and controllers; the window's focus is the app's foreground.
            window.AddEventListener([](const SDL_Event& e) {
                kv::FeedSdlEvent(e);
                if (e.type == SDL_DROPFILE && e.drop.file) {
                    kv::Gallery::Provide(e.drop.file);  // a picture dropped on the window answers the gallery
                    SDL_free(e.drop.file);
                }
                if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    kv::MobileAds::SetAppState(kv::AppState::Foreground);
                if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    kv::MobileAds::SetAppState(kv::AppState::Background);
            });
            kv::Gallery::SetInGamePicker(true);
            if (!kv::SdlAudioOutput::UseFor(engine))
                kv::Log::Warning("[App] No sound device: the game plays silently");
        }
        kv::RegisterContent();
        if (!mapFile.empty() && !kv::UsePlayMapFile(mapFile)) {
            std::cerr << "kestrovan: the map " << mapFile << " has problems (listed above); it is not played\n";
            status = 1;
        } else if (!engine.LoadSceneNow("Menu")) {
            kv::Log::Error("[App] The menu scene could not be loaded");
            status = 1;
        } else if (!script.empty()) {
            std::ifstream in(script);
            kv::Console(engine, std::cout).Run(in);
        } else if (console) {
            kv::Console(engine, std::cout).Run(std::cin);
        } else if (realTime) {
            RunWindow(engine, window);
        } else {
            engine.RunFor(5.0);
        }
        if (renderer) {
            kv::RenderHost::Of(engine).Attach(nullptr);
            engine.RemoveSystem(renderer.get());
            engine.RemoveSystem(&window);
        }
        engine.RemoveSystem(&services);
        // A copy of another game's store keeps nothing by design: no warning for it.
        if (!engine.prefs().Flush() && folderLock.held())
            kv::Log::Warning("[App] The preferences could not be flushed to disk");
    }
    kv::Log::SetFile("");
    return status;
}
