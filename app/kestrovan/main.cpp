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
#include <set>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Sets up one run of the game from the command line, plays it and takes it down again. The data
// folder comes first, because the lock on it decides whether the log file and the real preference
// store may be used. Engine, window and renderer are then built in that order, content is
// registered, and one of four drivers advances the engine: a script, standard input, the wall
// clock or a fixed stretch of time. Teardown detaches the systems before the objects behind them
// are destroyed.
fs::path DefaultDataDir() {
    // A variable that is set but empty counts as unset. With only HOME=/home/player the result is
    // /home/player/.local/share/kestrovan; with neither variable, a folder under the current
    // directory is used.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "kestrovan";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/kestrovan";
    return fs::current_path() / "kestrovan-data";
}

// The black box keeps the session from its start up to this much recording (before compression):
// hours of driving; a replay needs the start, so it is the end that is cut.
constexpr std::size_t kBlackBoxBytes = 32u << 20;

// The installed tree keeps the icons in ../share beside the program's folder (games/ or bin/), and
// the build puts them at the same place beside its bin/, so both find them from any prefix.
fs::path WindowIconFile() {
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return program.parent_path().parent_path() / "share/icons/hicolor/256x256/apps/kestrovan.png";
}

constexpr double kBlackBoxSaveEvery = 30;  // and is written again every 30 s, in case the game dies

// Keeps the recording of a session in FILE: written at the end, and now and then on the way.
class SessionRecorder {
public:
    SessionRecorder(kv::Engine& engine, fs::path file, std::size_t byteLimit) : engine_(engine), file_(std::move(file)) {
        limit_ = byteLimit;
    }
    ~SessionRecorder() { Wait(); }
    void Start(kv::Recording start) {
        kv::SessionTape::Of(engine_).Record(engine_, std::move(start), limit_);
        if (limit_ > 0)
            kv::Log::Info("[Replay] This session is recorded to {} (from its start, up to {} MB of recording)",
                          file_.string(), limit_ >> 20);
        else
            kv::Log::Info("[Replay] This session is recorded to {}", file_.string());
    }
    // Called after each frame of the windowed game.
    void AfterFrame() {
        auto& tape = kv::SessionTape::Of(engine_);
        if (!tape.recording() || tape.stepSeconds() < nextSave_) return;
        nextSave_ = tape.stepSeconds() + kBlackBoxSaveEvery;
        // Compressed and written on a worker: a long session's recording takes a while to pack.
        if (saving_.valid() && saving_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        Wait();
        saving_ = std::async(std::launch::async, [rec = tape.tape(), file = file_] { return Save(rec, file); });
    }
    void Finish() {
        Wait();
        auto& tape = kv::SessionTape::Of(engine_);
        if (!tape.recording()) return;
        Report(Save(tape.Finish(engine_), file_));
    }

private:
    static std::string Save(const kv::Recording& rec, const fs::path& file) {
        std::string error;
        return rec.Save(file, error) ? std::string() : error;
    }
    static void Report(const std::string& error) {
        if (!error.empty()) kv::Log::Warning("[Replay] The session's recording is not kept: {}", error);
    }
    void Wait() {
        if (saving_.valid()) Report(saving_.get());
    }
    kv::Engine& engine_;
    fs::path file_;
    std::size_t limit_ = 0;
    double nextSave_ = kBlackBoxSaveEvery;
    std::future<std::string> saving_;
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

// A replay's controls in the window, none of which reaches the game: Space pauses, Right steps
// one frame while paused, - and = halve and double the speed (1/4x to 8x); F takes the free
// camera (W A S D fly, Q and E go down and up, Shift is faster, the mouse with a button held
// looks about) and F again gives the game its camera back; P keeps a picture of the window.
struct ReplayControls {
    bool paused = false;
    int stepRequests = 0;
    double speed = 1;
    bool freeCamera = false;
    kv::Vector3 eye;
    float yaw = 0, pitch = 0;
    bool looking = false;
    bool pictureWanted = false;
    std::set<SDL_Keycode> held;

    void Handle(const SDL_Event& e) {
        if (e.type == SDL_KEYUP) held.erase(e.key.keysym.sym);
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) looking = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.type == SDL_MOUSEMOTION && looking && freeCamera) {
            yaw += 0.2f * static_cast<float>(e.motion.xrel);
            pitch = std::clamp(pitch + 0.2f * static_cast<float>(e.motion.yrel), -89.0f, 89.0f);
        }
        if (e.type != SDL_KEYDOWN) return;
        held.insert(e.key.keysym.sym);
        if (e.key.repeat) return;
        switch (e.key.keysym.sym) {
            case SDLK_SPACE: paused = !paused; break;
            case SDLK_RIGHT: ++stepRequests; break;
            case SDLK_MINUS: speed = std::max(0.25, speed / 2); break;
            case SDLK_EQUALS:
            case SDLK_PLUS: speed = std::min(8.0, speed * 2); break;
            case SDLK_f: ToggleFreeCamera(); return;
            case SDLK_p: pictureWanted = true; return;
            default: return;
        }
        kv::Log::Info("[Replay] {} at {}x", paused ? "paused" : "playing", speed);
    }
    // The free camera starts where the game's camera is.
    void ToggleFreeCamera() {
        freeCamera = !freeCamera;
        if (freeCamera) {
            if (kv::Camera* cam = kv::Camera::main()) {
                eye = cam->transform()->position();
                kv::Vector3 euler = cam->transform()->rotation().eulerAngles();
                yaw = euler.y;
                pitch = euler.x > 180 ? euler.x - 360 : euler.x;
            }
        }
        kv::Log::Info("[Replay] The free camera is {}", freeCamera ? "on" : "off");
    }
    kv::Quaternion Look() const { return kv::Quaternion::Euler(pitch, yaw, 0); }
    // Flies the free camera for `seconds` of real time.
    void Fly(double seconds) {
        if (!freeCamera) return;
        auto down = [&](SDL_Keycode k) { return held.contains(k) ? 1.0f : 0.0f; };
        kv::Vector3 move = Look() * kv::Vector3{down(SDLK_d) - down(SDLK_a), 0, down(SDLK_w) - down(SDLK_s)};
        move.y += down(SDLK_e) - down(SDLK_q);
        float metresPerSecond = held.contains(SDLK_LSHIFT) || held.contains(SDLK_RSHIFT) ? 40.0f : 10.0f;
        eye = eye + move * (metresPerSecond * static_cast<float>(seconds));
    }
};

// Keeps the frame just drawn as replay-FRAME.png in the current folder.
void KeepPicture(kv::GlRenderBackend& renderer) {
    auto shot = renderer.TakeCapture();
    if (!shot) return;
    std::string name = "replay-" + std::to_string(kv::Time::frameCount()) + ".png";
    auto png = shot->EncodeToPNG();
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (out.flush()) kv::Log::Info("[Replay] The picture of frame {} is kept in {}", kv::Time::frameCount(), name);
    else kv::Log::Warning("[Replay] The picture could not be written to {}", name);
}

void RunReplay(kv::Engine& engine, kv::SdlWindow* window, ReplayControls* controls, kv::GlRenderBackend* renderer) {
    auto& tape = kv::SessionTape::Of(engine);
    using clock = std::chrono::steady_clock;
    auto lastLook = clock::now();
    for (;;) {
        tape.FeedBetweenFrames();
        if (tape.ended()) return;
        if (window && (window->quitRequested() || kv::Application::quitRequested())) return;
        bool capturing = false;
        if (controls && renderer) {
            auto now = clock::now();
            controls->Fly(std::chrono::duration<double>(now - lastLook).count());
            lastLook = now;
            renderer->SetFreeView(controls->freeCamera ? std::optional(std::pair(controls->eye, controls->Look()))
                                                       : std::nullopt);
            std::string error;
            if (controls->pictureWanted && !(capturing = renderer->RequestCapture(error)))
                kv::Log::Warning("[Replay] No picture: {}", error);
            controls->pictureWanted = false;
        }
        if (window && controls->paused && controls->stepRequests == 0) {
            window->BeginFrame();  // the window's own events: close, the controls
            // The world stands still; the picture follows the free camera.
            if (renderer && (controls->freeCamera || capturing)) renderer->EndFrame();
            if (renderer && capturing) KeepPicture(*renderer);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            continue;
        }
        if (controls && controls->stepRequests > 0) --controls->stepRequests;
        auto start = clock::now();
        engine.Tick();
        if (renderer && capturing) KeepPicture(*renderer);
        if (window && !controls->paused) {
            double step = tape.tape().steps[tape.framesPlayed() - 1];
            std::this_thread::sleep_until(start + std::chrono::duration<double>(step / controls->speed));
        }
    }
}

// A starting file as the recording keeps it: only a regular file is read (a FIFO or a folder in
// its place is the game's own problem to report, not the recorder's to hang on).
std::string ReadText(const fs::path& path) {
    kv::FileResult read = kv::ReadRegularFile(path, 16 << 20);
    return read.ok() ? read.bytes : std::string();
}

// The zone the local clock reads (the lamps follow the local hour): TZ, or the system's zone
// as TZ names it; "" when neither says.
std::string SessionTimeZone() {
    if (const char* tz = std::getenv("TZ")) return *tz ? std::string(tz) : std::string("UTC0");
    std::error_code ec;
    std::string target = fs::read_symlink("/etc/localtime", ec).string();
    if (auto at = target.find("zoneinfo/"); !ec && at != std::string::npos) return ":" + target.substr(at + 9);
    return {};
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
        if (std::string error; !kv::RestoreDataFiles(dataDir, replay->files, error)) {
            std::cerr << "kestrovan: " << replayFile << " is damaged: " << error << "\n";
            fs::remove_all(dataDir);
            return 1;
        }
        // The local clock in the recorded zone.
        if (!replay->timeZone.empty()) {
            ::setenv("TZ", replay->timeZone.c_str(), 1);
            ::tzset();
        }
        if (!replay->map.empty()) {
            mapFile = (fs::path(dataDir) / "map.json").string();
            WriteText(mapFile, replay->map);
        }
        seed = replay->seed;
        seedGiven = true;
        fps = 0;
    }

    // Absolute, so that the paths kept in the store still lead to their files from another folder.
    fs::path data = dataDir.empty() ? DefaultDataDir() : fs::path(dataDir);
    if (std::error_code absError; !data.is_absolute())
        if (fs::path full = fs::absolute(data, absError); !absError) data = full.lexically_normal();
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
        start.timeZone = SessionTimeZone();
        if (!replay) {
            start.config = ReadText(data / "config.json");
            start.files = kv::SnapshotDataFiles(data);
        }
        if (!mapFile.empty()) start.map = ReadText(mapFile);
        // --record keeps the whole session; otherwise the black box keeps it up to its size.
        // A replay answers every web request from the recording from here on.
        std::unique_ptr<SessionRecorder> recorder;
        if (!replay && (!recordFile.empty() || folderLock.held())) {
            recorder = recordFile.empty()
                           ? std::make_unique<SessionRecorder>(engine, data / "last-session.kvrec", kBlackBoxBytes)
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
        ReplayControls controls;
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
                // The recorded screen, and the replay's controls; the player's own input does not reach the game.
                if (replay->screenWidth > 0) window.SetSize(replay->screenWidth, replay->screenHeight);
                window.AddEventListener([&controls](const SDL_Event& e) { controls.Handle(e); });
            } else window.AddEventListener([&engine](const SDL_Event& e) {
                kv::FeedSdlEvent(e);
                if (e.type == SDL_DROPFILE && e.drop.file) {
                    kv::SessionTape::Of(engine).NoteDroppedFile(e.drop.file);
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
        if (replay) {
            // Before the data folder's: the copies of the dropped files live inside it.
            places.insert(places.begin(), {kv::SessionTape::DroppedFolder().string(), "<dropped>"});
            places.insert(places.end(), replay->places.begin(), replay->places.end());
        }
        else if (recorder) kv::SessionTape::Of(engine).header().places = places;
        kv::SessionTape::Of(engine).SetNeutralTexts(places);
        if (!mapFile.empty() && !kv::UsePlayMapFile(mapFile)) {
            std::cerr << "kestrovan: the map " << mapFile << " has problems (listed above); it is not played\n";
            status = 1;
        } else if (!engine.LoadSceneNow("Menu")) {
            kv::Log::Error("[App] The menu scene could not be loaded");
            status = 1;
        } else if (replay) {
            RunReplay(engine, headless ? nullptr : &window, headless ? nullptr : &controls, renderer.get());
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
