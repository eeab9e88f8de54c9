// kestrovan: the game. Starts in the menu scene as a player's launch does; with --headless it
// runs on a deterministic clock and can be driven by the automation console.
#include "app/console/Console.h"
#include "app/console/EmbeddedRooms.h"
#include "app/console/ServiceStartup.h"
#include "app/version/Version.h"
#include "content/Content.h"
#include "content/world/PlayMap.h"
#include "engine/audio/sdl/SdlAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/files/DataFolderLock.h"
#include "engine/input/InputTap.h"
#include "engine/input/sdl/SdlInput.h"
#include "engine/replay/SessionTape.h"
#include "engine/replay/StateHash.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/window/SdlWindow.h"
#include "game/flow/GameConfig.h"
#include "platform/ads.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/sky.h"
#include "platform/ui.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cmath>
#include <optional>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "kestrovan";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/kestrovan";
    return fs::current_path() / "kestrovan-data";
}

// The installed tree keeps the icons in ../share beside the program's folder (games/ or bin/), and
// the build puts them at the same place beside its bin/, so both find them from any prefix.
fs::path WindowIconFile() {
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return program.parent_path().parent_path() / "share/icons/hicolor/256x256/apps/kestrovan.png";
}

constexpr double kBlackBoxSeconds = 600;    // the black box keeps the first ten minutes
constexpr double kBlackBoxSaveEvery = 30;  // and is written again every 30 s, in case the game dies

// Keeps the recording of a session in FILE: written at the end, and now and then on the way.
class SessionRecorder {
public:
    SessionRecorder(kv::Engine& engine, fs::path file, double secondsLimit) : engine_(engine), file_(std::move(file)) {
        limit_ = secondsLimit;
    }
    void Start(kv::Recording start) {
        kv::SessionTape::Of(engine_).Record(engine_, std::move(start), limit_);
        kv::Log::Info("[Replay] This session is recorded to {}", file_.string());
    }
    // Called after each frame of the windowed game.
    void AfterFrame() {
        auto& tape = kv::SessionTape::Of(engine_);
        if (!tape.recording() || tape.stepSeconds() < nextSave_) return;
        nextSave_ = tape.stepSeconds() + kBlackBoxSaveEvery;
        Save(tape.tape());
    }
    void Finish() {
        auto& tape = kv::SessionTape::Of(engine_);
        if (!tape.recording()) return;
        Save(tape.Finish(engine_));
    }

private:
    void Save(const kv::Recording& rec) {
        std::string error;
        if (!rec.Save(file_, error)) kv::Log::Warning("[Replay] The session's recording is not kept: {}", error);
    }
    kv::Engine& engine_;
    fs::path file_;
    double limit_ = 0, nextSave_ = kBlackBoxSaveEvery;
};

// Frames on the wall clock until the window closes, no faster than the target frame rate. Steps
// are whole microseconds, which a recording keeps in a few bytes.
void RunWindow(kv::Engine& engine, kv::SdlWindow& window, SessionRecorder* recorder) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!window.quitRequested() && !kv::Application::quitRequested()) {
        auto now = clock::now();
        double step = std::round(std::chrono::duration<double>(now - last).count() * 1e6) / 1e6;
        engine.Tick(step);
        last = now;
        if (recorder) recorder->AfterFrame();
        if (int fps = kv::QualitySettings::targetFrameRate(); fps > 0)
            std::this_thread::sleep_until(now + std::chrono::duration<double>(1.0 / fps));
    }
}

// A replay's pace in the window: Space pauses, Right steps one frame while paused, - and = halve
// and double the speed (1/4x to 8x).
struct ReplayPace {
    bool paused = false;
    int stepRequests = 0;
    double speed = 1;
    void Handle(const SDL_Event& e) {
        if (e.type != SDL_KEYDOWN) return;
        switch (e.key.keysym.sym) {
            case SDLK_SPACE: paused = !paused; break;
            case SDLK_RIGHT: ++stepRequests; break;
            case SDLK_MINUS: speed = std::max(0.25, speed / 2); break;
            case SDLK_EQUALS:
            case SDLK_PLUS: speed = std::min(8.0, speed * 2); break;
            default: return;
        }
        kv::Log::Info("[Replay] {} at {}x", paused ? "paused" : "playing", speed);
    }
};

void RunReplay(kv::Engine& engine, kv::SdlWindow* window, ReplayPace* pace) {
    auto& tape = kv::SessionTape::Of(engine);
    using clock = std::chrono::steady_clock;
    for (;;) {
        tape.FeedBetweenFrames();
        if (tape.ended()) return;
        if (window && (window->quitRequested() || kv::Application::quitRequested())) return;
        if (window && pace->paused && pace->stepRequests == 0) {
            window->BeginFrame();  // the window's own events: close, the pace keys
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            continue;
        }
        if (pace && pace->stepRequests > 0) --pace->stepRequests;
        auto start = clock::now();
        engine.Tick();
        if (window && !pace->paused) {
            double step = tape.tape().steps[tape.framesPlayed() - 1];
            std::this_thread::sleep_until(start + std::chrono::duration<double>(step / pace->speed));
        }
    }
}

// A starting file as the recording keeps it: only a regular file is read (a FIFO or a folder in
// its place is the game's own problem to report, not the recorder's to hang on).
std::string ReadText(const fs::path& path) {
    kv::FileResult read = kv::ReadRegularFile(path, 16 << 20);
    return read.ok() ? read.bytes : std::string();
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Kestrovan: a truck-driving game"};
    cli.set_version_flag("--version", "kestrovan " + std::string(kv::ProductVersion()));
    bool headless = false, console = false;
    std::string script, dataDir, mapFile, recordFile, replayFile;
    uint32_t seed = 0;
    bool seedGiven = false;
    int fps = 60;
    cli.add_flag("--headless", headless, "Run without a window, on a deterministic clock");
    cli.add_option("--script", script, "Run automation console commands from FILE")->check(CLI::ExistingFile);
    cli.add_flag("--console", console, "Read automation console commands from standard input");
    cli.add_option("--data-dir", dataDir, "The persistent data folder");
    cli.add_option("--map", mapFile, "The map description the play scene builds (instead of the first map)");
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the game's random numbers");
    cli.add_option("--record", recordFile, "Record the session to FILE, to replay it exactly");
    cli.add_option("--replay", replayFile, "Play a recorded session back and check it matches")->check(CLI::ExistingFile);
    cli.add_option("--fps", fps, "Frame rate of the headless clock")->check(CLI::Range(1, 1000));
    CLI11_PARSE(cli, argc, argv);
    seedGiven = seedOpt->count() > 0;

    // A replay starts from what the recording kept, in a folder of its own: the player's data is
    // neither read nor changed.
    std::optional<kv::Recording> replay;
    if (!replayFile.empty()) {
        std::string error;
        replay = kv::Recording::Load(replayFile, error);
        if (!replay) {
            std::cerr << "kestrovan: " << replayFile << " cannot be replayed: " << error << "\n";
            return 1;
        }
        if (replay->build != kv::BuildName()) {
            std::cerr << "kestrovan: " << replayFile << " was recorded by another build (" << replay->build
                      << "; this is " << kv::BuildName() << "): its floating-point results may differ, so it is not replayed\n";
            return 1;
        }
        if (!script.empty() || console || !recordFile.empty()) {
            std::cerr << "kestrovan: --replay plays the recording alone (no --script, --console or --record)\n";
            return 1;
        }
        dataDir = (fs::temp_directory_path() / ("kestrovan-replay-" + std::to_string(::getpid()))).string();
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        if (!replay->config.empty()) WriteText(fs::path(dataDir) / "config.json", replay->config);
        if (!replay->deviceId.empty()) WriteText(fs::path(dataDir) / "device-id", replay->deviceId + "\n");
        if (!replay->map.empty()) {
            mapFile = (fs::path(dataDir) / "map.json").string();
            WriteText(mapFile, replay->map);
        }
        seed = replay->seed;
        seedGiven = true;
        fps = 0;
    }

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
    bool realTime = !headless && !scripted && !replay;

    kv::GameConfig config = kv::GameConfig::Load(data / "config.json");
    kv::EngineOptions options;
    options.frameDelta = replay ? replay->frameDelta : 1.0 / fps;
    if (replay)
        options.calendarStart =
            std::chrono::system_clock::time_point(std::chrono::system_clock::duration(replay->calendarStart));
    options.seed = seedGiven ? seed
                             : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    options.prefs = replay              ? kv::PreferenceStore::OpenInMemory()
                    : folderLock.held() ? kv::PreferenceStore::OpenFile(data / "prefs.sqlite")
                                        : kv::PreferenceStore::OpenCopy(data / "prefs.sqlite");
    if (replay && !kv::RestorePrefs(*options.prefs, replay->prefs)) {
        std::cerr << "kestrovan: " << replayFile << " is damaged (its preferences do not read)\n";
        return 1;
    }
    options.productName = config.GameName;
    options.version = config.VersionName;
    options.dataPath = data.string();
    options.abortOnMissingReference = false;  // a player's game logs the failed call and plays on
    // The windowed game's real time is the sum of its frames' steps, which a recording keeps.
    if (realTime || (replay && replay->wallClock))
        options.realClock = [] { return kv::SessionTape::Of(kv::Engine::Current()).stepSeconds(); };
    int status = 0;
    // Before the engine, and stopped after it: the embedded server outlives every request.
    kv::ServiceStartup services(config, data, /*launchBrowser=*/!headless);
    {
        kv::Engine engine(std::move(options));
        // Everything the session starts from, before anything reads or changes it.
        kv::Recording start;
        start.build = kv::BuildName();
        start.version = config.VersionName;
        start.seed = engine.options().seed;
        start.calendarStart = engine.calendarStart().time_since_epoch().count();
        start.frameDelta = engine.frameDelta();
        start.wallClock = realTime;
        start.prefs = kv::SnapshotPrefs(engine.prefs());
        if (!replay) start.config = ReadText(data / "config.json");
        if (!mapFile.empty()) start.map = ReadText(mapFile);
        // From here on: --record keeps the whole session; otherwise the black box keeps the first
        // ten minutes. A replay answers every web request from the recording from here on.
        // --record keeps the whole session; otherwise the black box keeps the first ten minutes.
        std::unique_ptr<SessionRecorder> recorder;
        if (!replay && (!recordFile.empty() || folderLock.held())) {
            recorder = recordFile.empty()
                           ? std::make_unique<SessionRecorder>(engine, data / "last-session.kvrec", kBlackBoxSeconds)
                           : std::make_unique<SessionRecorder>(engine, fs::path(recordFile), 0);
            recorder->Start(start);
        }
        std::ostringstream replayOutput;  // what the recorded commands print: already seen once
        kv::Console replayConsole(engine, replayOutput);
        if (replay)
            kv::SessionTape::Of(engine).Replay(engine, *replay, [&replayConsole, &replayOutput](const std::string& line) {
                replayConsole.Execute(line, 0);
                replayOutput.str({});
            });
        kv::MobileAds::Configure(config.AdSettings());
        kv::Network::settings() = config.NetSettings();
        kv::InstallEmbeddedRoomServer(services.accountSecret(), services.embedded());
        kv::Sky::SetDefaultDayLength(static_cast<float>(config.DayLength));
        services.Attach(engine);
        kv::SdlWindow window;
        std::unique_ptr<kv::GlRenderBackend> renderer;
        ReplayPace pace;
        if (!headless) {
            if (!window.Open({})) {
                std::cerr << "kestrovan: no window could be opened (see the log); use --headless without a display\n";
                return 1;
            }
            window.SetIcon(WindowIconFile());
            renderer = std::make_unique<kv::GlRenderBackend>(window);
            if (!renderer->ok()) {
                std::cerr << "kestrovan: OpenGL 3.3 is not available; use --headless\n";
                return 1;
            }
            engine.AddSystem(&window);
            engine.AddSystem(renderer.get());
            kv::RenderHost::Of(engine).Attach(renderer.get());
            // Keys, mouse, touches and controllers; the window's focus is the app's foreground.
            if (replay) {
                // The recorded screen, and the pace keys; the player's own input does not reach the game.
                if (replay->screenWidth > 0) window.SetSize(replay->screenWidth, replay->screenHeight);
                window.AddEventListener([&pace](const SDL_Event& e) { pace.Handle(e); });
            } else window.AddEventListener([](const SDL_Event& e) {
                kv::FeedSdlEvent(e);
                if (e.type == SDL_DROPFILE && e.drop.file) {
                    kv::Gallery::Provide(e.drop.file);  // a picture dropped on the window answers the gallery
                    SDL_free(e.drop.file);
                }
                if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    kv::InputTap::Note(kv::InputEvent::Of(kv::InputEvent::Kind::Focus, 1));
                    kv::MobileAds::SetAppState(kv::AppState::Foreground);
                }
                if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    kv::InputTap::Note(kv::InputEvent::Of(kv::InputEvent::Kind::Focus, 0));
                    kv::MobileAds::SetAppState(kv::AppState::Background);
                }
            });
            kv::Gallery::SetInGamePicker(true);
            if (!kv::SdlAudioOutput::UseFor(engine))
                kv::Log::Warning("[App] No sound device: the game plays silently");
        }
        kv::RegisterContent();
        // A replay is set up as the session was: its screen, its steps and what entered it.
        if (replay) {
            if (replay->screenWidth > 0) kv::Screen::SetResolution(replay->screenWidth, replay->screenHeight);
        } else if (recorder) {
            kv::Recording& header = kv::SessionTape::Of(engine).header();
            header.screenWidth = kv::Screen::width();
            header.screenHeight = kv::Screen::height();
            header.deviceId = kv::Device::deviceUniqueIdentifier();
        }
        // The data folder and the embedded server's address differ from run to run.
        kv::NeutralTexts places{{data.string(), "<data>"}, {services.serverUrl(), "<server>"}};
        if (replay) places.insert(places.end(), replay->places.begin(), replay->places.end());
        else if (recorder) kv::SessionTape::Of(engine).header().places = places;
        kv::SessionTape::Of(engine).SetNeutralTexts(places);
        if (!mapFile.empty() && !kv::UsePlayMapFile(mapFile)) {
            std::cerr << "kestrovan: the map " << mapFile << " has problems (listed above); it is not played\n";
            status = 1;
        } else if (!engine.LoadSceneNow("Menu")) {
            kv::Log::Error("[App] The menu scene could not be loaded");
            status = 1;
        } else if (replay) {
            RunReplay(engine, headless ? nullptr : &window, headless ? nullptr : &pace);
            kv::HashMark end = kv::SessionTape::Of(engine).EndReplay(engine);
            if (const auto& d = kv::SessionTape::Of(engine).divergence()) {
                nlohmann::json out = {{"diverged", d->frame}, {"second", d->second}, {"objects", d->parts}};
                std::cout << out.dump() << std::endl;
                kv::Log::Error("[Replay] The replay diverged at {}", kv::DescribeDivergence(*d));
                status = 1;
            } else {
                nlohmann::json out = {{"replayed", kv::SessionTape::Of(engine).framesPlayed()},
                                      {"hash", kv::HashText(end.hash)}};
                std::cout << out.dump() << std::endl;
            }
        } else if (!script.empty()) {
            std::ifstream in(script);
            kv::Console(engine, std::cout).Run(in);
        } else if (console) {
            kv::Console(engine, std::cout).Run(std::cin);
        } else if (realTime) {
            RunWindow(engine, window, recorder.get());
        } else {
            engine.RunFor(5.0);
        }
        if (recorder) recorder->Finish();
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
    if (replay) fs::remove_all(data, ec);
    return status;
}
