#pragma once
// The engine itself: owns every object, scene, sequence and delayed call, and runs the frame.
// Game code never sees this header; the app, the console, the tests and the backends do.
#include "platform/engine.h"
#include "platform/prefs.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace kv {

/// Where a system's hooks run among the other systems', in the order of docs/FrameOrder.md:
/// window events, then touches, keys and controllers, the ad service, physics, then network,
/// audio and rendering. Systems of one slot run in the order they were added.
enum class SystemSlot { Window, Touches, Keys, Gamepads, Ads, Physics, Other, Network, Audio, Rendering };

/// A backend that takes part in the frame (physics, input, audio, rendering, network).
/// Hooks are called in the order of docs/FrameOrder.md, each system in its slot whatever order
/// the systems were made in; the default hook does nothing.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual SystemSlot slot() const { return SystemSlot::Other; }
    virtual void BeginFrame() {}            ///< input and window events
    virtual void FixedStep(float dt) { (void)dt; }  ///< after every FixedUpdate pass
    virtual void AfterUpdate() {}           ///< after Update, before sequences (UI events)
    virtual void EndFrame() {}              ///< after LateUpdate: network, audio, rendering
    virtual void OnSceneUnloaded(Scene& scene) { (void)scene; }
};

/// Per-engine state of a backend (input, screen, audio mixer...): made on first use by
/// Engine::Service<T>() and destroyed with the engine, so tests never share it.
class EngineService {
public:
    virtual ~EngineService() = default;
};

struct EngineOptions {
    /// Seconds per frame of the deterministic clock (headless). Ignored with a real clock.
    double frameDelta = 1.0 / 60.0;
    /// Wall clock in seconds; when set, realtimeSinceStartup follows it.
    std::function<double()> realClock;
    /// The calendar at the engine's start (Time::now()); the wall clock's when not set.
    std::optional<std::chrono::system_clock::time_point> calendarStart;
    uint32_t seed = 0;
    /// The store; an in-memory one when null.
    std::unique_ptr<PreferenceStore> prefs;
    std::string productName = "Kestrovan";
    std::string version = "1.0";
    std::string dataPath;  ///< the persistent data folder; empty means none (tests)
    /// A Ref used after its object went ends the process (tests, benchmarks); the game sets it
    /// false: the call that used it stops with an error line and the frame goes on.
    bool abortOnMissingReference = true;
};

struct EngineInternal;

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine of this process. Asserts that one exists.
    static Engine& Current();
    static bool Exists();

    /// Runs one frame of `dt` seconds (the deterministic frame delta when negative).
    void Tick(double dt = -1.0);
    void TickFrames(int frames);
    /// Runs frames until `seconds` of game time have passed.
    void RunFor(double seconds);
    /// Runs frames until the predicate holds; false if `maxFrames` ran out first.
    bool RunUntil(const std::function<bool()>& done, int maxFrames);
    /// Builds and activates a scene at once (used to boot into the first scene).
    bool LoadSceneNow(std::string_view name);

    double frameDelta() const { return options_.frameDelta; }
    const EngineOptions& options() const { return options_; }
    void SetFrameDelta(double dt) { options_.frameDelta = dt; }
    PreferenceStore& prefs() { return *prefs_; }
    std::chrono::system_clock::time_point calendarStart() const { return calendarStart_; }
    /// Sees, and may replace, every frame's time step before it is used: a session's recorder
    /// keeps it, its replay gives the recorded one back.
    void SetFrameTimeFilter(std::function<double(double)> filter) { frameTimeFilter_ = std::move(filter); }
    /// True while a frame runs (false between two frames, where the console's commands run).
    bool ticking() const { return ticking_; }
    Scene& activeScene() { return *active_; }
    Scene& dontDestroyOnLoadScene() { return *ddol_; }
    /// The loaded scenes in load order, the survivors' scene last.
    std::vector<Scene*> loadedScenes() const;
    /// Adds a system at its slot (a hook may add or remove one while the systems run).
    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);
    /// Fraction of a physics step that has elapsed since the last one: for interpolation.
    float fixedStepFraction() const;

    /// The engine's one instance of a service, made on first use.
    template <class T>
        requires std::derived_from<T, EngineService>
    T& Service() {
        auto key = std::type_index(typeid(T));
        for (auto& [k, v] : services_)
            if (k == key) return static_cast<T&>(*v);
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        services_.emplace_back(key, std::move(owned));
        return ref;
    }

    // ---- engine-internal: used by the platform implementation ----
    EngineInternal& internal() { return *in_; }

private:
    void RunFixedSteps();
    void RunUpdate();
    void RunLateUpdate();
    void ProcessLoads(bool immediate = false);
    void EndOfFrame();

    EngineOptions options_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::unique_ptr<EngineInternal> in_;
    Scene* active_ = nullptr;
    Scene* ddol_ = nullptr;
    template <class Hook>
    void RunSystems(Hook hook);

    std::vector<EngineSystem*> systems_;
    bool systemsRunning_ = false;
    bool ticking_ = false;
    std::chrono::system_clock::time_point calendarStart_;
    std::function<double(double)> frameTimeFilter_;
    std::ptrdiff_t runningSystem_ = 0;  // while systemsRunning_: the index of the system whose hook runs
    // Outlive every object: ~Engine destroys the objects in its body, the services after it.
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineService>>> services_;
};

/// How many per-run values (platform/run_state.h) this engine holds: those used in its run.
std::size_t RunValuesInUse(Engine& engine);

/// The one boundary between the engine and a component's code: runs `fn`, a call named `call`
/// ("Update", "OnTriggerEnter", ...) into `c` (null: no one component). A missing reference
/// inside it is reported with the component's type and path (see MissingReferenceError).
void ReportMissingReference(const Component* c, std::string_view call, const MissingReferenceError& e);
template <class F>
void CallComponent(const Component* c, std::string_view call, F&& fn) {
    try {
        fn();
    } catch (const MissingReferenceError& e) {
        ReportMissingReference(c, call, e);
    }
}

/// Lower-cases ASCII: scene names and resource paths ignore case.
std::string ToLower(std::string_view s);

}  // namespace kv
