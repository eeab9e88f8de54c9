// The engine: its one instance, the systems that take part in the frame, and the frame loop.
#include "engine/core/EngineInternal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kv {

namespace {
Engine* g_current = nullptr;
}  // namespace

std::string ToLower(std::string_view s) {
    std::string out(s);
    // Only A to Z change, whatever the locale; bytes of UTF-8 sequences pass through untouched.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

Engine::Engine(EngineOptions options) : options_(std::move(options)), in_(std::make_unique<EngineInternal>()) {
    // Current() serves a single engine per process, so a second one aborts instead of taking its
    // place.
    if (g_current) {
        std::fprintf(stderr, "Engine: a second engine was created while one exists\n");
        std::abort();
    }
    g_current = this;
    // The store is moved out of options_, so from here on it is reached through prefs(), not
    // options().
    prefs_ = options_.prefs ? std::move(options_.prefs) : PreferenceStore::OpenInMemory();
    in_->random.Seed(options_.seed);
    calendarStart_ = options_.calendarStart.value_or(std::chrono::system_clock::now());
    if (options_.realClock) in_->realStart = options_.realClock();

    auto boot = std::make_unique<Scene>();
    boot->name_ = "Boot";
    boot->loaded_ = true;
    // The raw pointers stay valid after the moves below, since moving a unique_ptr does not move
    // the scene it owns.
    active_ = boot.get();
    auto ddol = std::make_unique<Scene>();
    ddol->name_ = "DontDestroyOnLoad";
    ddol->loaded_ = true;
    ddol_ = ddol.get();
    in_->scenes.push_back(std::move(boot));
    in_->scenes.push_back(std::move(ddol));
}

Engine::~Engine() {
    // Every object gets its OnDisable and OnDestroy, survivors included.
    for (auto& scene : in_->scenes)
        in_->DestroyRootsOf(*scene);
    // Loads still in progress own roots that belong to no scene's pass above, so they are
    // destroyed separately.
    for (auto& load : in_->loads)
        for (GameObject* root : load.roots) in_->DestroyNow(root);
    in_->Sweep();
    in_->sequences.clear();
    in_->invokes.clear();
    in_->deadComponents.clear();
    in_->deadObjects.clear();
    in_->objects.clear();
    // Cleared last, because OnDisable and OnDestroy code run above may call Engine::Current(), as
    // AudioSource does.
    g_current = nullptr;
}

Engine& Engine::Current() {
    if (!g_current) {
        std::fprintf(stderr, "Engine::Current(): no engine exists. Did you create an Engine first?\n");
        std::abort();
    }
    return *g_current;
}

bool Engine::Exists() { return g_current != nullptr; }

std::vector<Scene*> Engine::loadedScenes() const {
    std::vector<Scene*> out;
    // The survivors' scene is skipped here and appended after the loop, so it comes last although
    // it was the second one created.
    for (auto& s : in_->scenes)
        if (s.get() != ddol_ && s->loaded_) out.push_back(s.get());
    out.push_back(ddol_);
    return out;
}

void Engine::AddSystem(EngineSystem* system) {
    // upper_bound finds the place after systems of the same slot, which keeps them in the order
    // they were added.
    auto at = std::upper_bound(systems_.begin(), systems_.end(), system->slot(),
                               [](SystemSlot slot, const EngineSystem* s) { return slot < s->slot(); });
    // Added before the one whose hook runs: that one keeps its place in this round.
    if (systemsRunning_ && at - systems_.begin() <= runningSystem_) ++runningSystem_;
    systems_.insert(at, system);
}

void Engine::RemoveSystem(EngineSystem* system) {
    auto at = std::find(systems_.begin(), systems_.end(), system);
    if (at == systems_.end()) return;
    // Removed at or before the one whose hook runs: the next one still gets its turn.
    if (systemsRunning_ && at - systems_.begin() <= runningSystem_) --runningSystem_;
    systems_.erase(at);
}

float Engine::fixedStepFraction() const {
    // With 0.005 s accumulated and a step of 0.02 s this gives 0.25.
    return static_cast<float>(std::clamp(in_->fixedAccumulator / in_->fixedDeltaTime, 0.0, 1.0));
}

void Engine::Tick(double dt) {
    auto& in = *in_;
    // A negative step means the default frame delta. The filter sees that resolved value, and
    // whatever it returns is still clamped below.
    if (dt < 0) dt = options_.frameDelta;
    if (frameTimeFilter_) dt = frameTimeFilter_(dt);
    ticking_ = true;
    dt = std::clamp(dt, 0.0, in.maximumDeltaTime);
    in.unscaledDeltaTime = dt;
    // Only game time is scaled: a 0.1 s frame at time scale 0.5 moves game time by 0.05 s, while
    // unscaledDeltaTime stays 0.1.
    in.deltaTime = dt * in.timeScale;
    in.time += in.deltaTime;
    // Without a real clock, realtime adds up the clamped, unscaled steps, so a headless run is
    // repeatable.
    in.realtime = options_.realClock ? options_.realClock() - in.realStart : in.realtime + dt;
    ++in.frameCount;

    // The order from here on is a contract with components and systems: input arrives before any
    // update, fixed steps run before Update, and audio and rendering see the results of
    // LateUpdate. Destruction comes last, so objects queued during the frame last until its end.
    RunSystems([](EngineSystem& s) { s.BeginFrame(); });
    ProcessLoads();
    RunFixedSteps();
    RunUpdate();
    RunSystems([](EngineSystem& s) { s.AfterUpdate(); });
    in.RunInvokes();
    in.StepSequences(SequencePhase::Frame);
    RunLateUpdate();
    RunSystems([](EngineSystem& s) { s.EndFrame(); });
    EndOfFrame();
    ticking_ = false;
}

void Engine::TickFrames(int frames) {
    for (int i = 0; i < frames; ++i) Tick();
}

void Engine::RunFor(double seconds) {
    // Counts scaled game time, so a time scale of 0.5 takes twice as many frames. The epsilon
    // keeps rounding from adding a frame: 1 second at 1/60 should take 60 ticks, not 61.
    double end = in_->time + seconds - kTimeEpsilon;
    while (in_->time < end) Tick();
}

bool Engine::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        // Tested before each frame, so a condition that already holds runs none; the final test
        // after the loop lets the last frame count.
        if (done()) return true;
        Tick();
    }
    return done();
}

void Engine::RunFixedSteps() {
    auto& in = *in_;
    // The remainder carries over: a 0.05 s frame with a 0.02 s step runs two steps and leaves 0.01
    // s for the next frame.
    in.fixedAccumulator += in.deltaTime;
    // The frame delta is already cut to maximumDeltaTime, which bounds the steps per frame.
    while (in.fixedAccumulator + kTimeEpsilon >= in.fixedDeltaTime) {
        in.fixedAccumulator -= in.fixedDeltaTime;
        in.fixedTime += in.fixedDeltaTime;
        in.inFixedStep = true;
        // Runs in every step, so objects made in an earlier step are started before their first
        // FixedUpdate.
        in.RunPendingStarts();
        in.RunStep(in.fixedUpdaters, Component::kFixedUpdate, &Component::FixedUpdate);
        const float step = static_cast<float>(in.fixedDeltaTime);
        RunSystems([step](EngineSystem& s) { s.FixedStep(step); });
        in.StepSequences(SequencePhase::FixedStep);
        in.inFixedStep = false;
    }
    // The epsilon above can let a step run slightly early and leave a tiny negative remainder,
    // which is dropped here.
    if (in.fixedAccumulator < 0) in.fixedAccumulator = 0;
}

void Engine::RunUpdate() {
    auto& in = *in_;
    // Catches objects made since the last fixed step, or when no fixed step ran this frame.
    in.RunPendingStarts();
    in.RunStep(in.updaters, Component::kUpdate, &Component::Update);
}

void Engine::RunLateUpdate() {
    in_->RunStep(in_->lateUpdaters, Component::kLateUpdate, &Component::LateUpdate);
}

void Engine::EndOfFrame() {
    auto& in = *in_;
    // Deferred destruction; a destroy requested by an OnDestroy runs in the same pass.
    while (!in.destroyObjectQueue.empty() || !in.destroyComponentQueue.empty()) {
        // The queues are moved out first, so an OnDestroy that queues more does not change the
        // list being walked; the outer loop then picks up the additions.
        auto objects = std::move(in.destroyObjectQueue);
        auto comps = std::move(in.destroyComponentQueue);
        // A moved-from container has an unspecified content, so it is emptied explicitly before
        // new requests arrive.
        in.destroyObjectQueue.clear();
        in.destroyComponentQueue.clear();
        // Single components go before whole objects. The null tests skip entries whose target is
        // already gone by their turn.
        for (auto& c : comps)
            if (c) in.DestroyNow(c.get());
        for (auto& go : objects)
            if (go) in.DestroyNow(go.get());
    }
    in.Sweep();
}

}  // namespace kv
