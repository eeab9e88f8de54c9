// The frame loop, lifecycle bookkeeping and scene loading.
#include "engine/core/EngineInternal.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kv {

namespace {
Engine* g_current = nullptr;
constexpr double kTimeEpsilon = 1e-6;  // absorbs rounding when a wait ends exactly on a frame
}  // namespace

std::string ToLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// ---------------------------------------------------------------------------------------------
// Engine

Engine::Engine(EngineOptions options) : options_(std::move(options)), in_(std::make_unique<EngineInternal>()) {
    if (g_current) {
        std::fprintf(stderr, "Engine: a second engine was created while one exists\n");
        std::abort();
    }
    g_current = this;
    prefs_ = options_.prefs ? std::move(options_.prefs) : PreferenceStore::OpenInMemory();
    in_->random.Seed(options_.seed);
    if (options_.realClock) in_->realStart = options_.realClock();

    auto boot = std::make_unique<Scene>();
    boot->name_ = "Boot";
    boot->loaded_ = true;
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
        for (GameObject* root : scene->GetRootGameObjects()) in_->DestroyNow(root);
    for (auto& load : in_->loads)
        for (GameObject* root : load.roots) in_->DestroyNow(root);
    in_->Sweep();
    in_->sequences.clear();
    in_->invokes.clear();
    in_->deadComponents.clear();
    in_->deadObjects.clear();
    in_->objects.clear();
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
    for (auto& s : in_->scenes)
        if (s.get() != ddol_ && s->loaded_) out.push_back(s.get());
    out.push_back(ddol_);
    return out;
}

void Engine::RemoveSystem(EngineSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

float Engine::fixedStepFraction() const {
    return static_cast<float>(std::clamp(in_->fixedAccumulator / in_->fixedDeltaTime, 0.0, 1.0));
}

void Engine::Tick(double dt) {
    auto& in = *in_;
    if (dt < 0) dt = options_.frameDelta;
    dt = std::clamp(dt, 0.0, in.maximumDeltaTime);
    in.unscaledDeltaTime = dt;
    in.deltaTime = dt * in.timeScale;
    in.time += in.deltaTime;
    in.realtime = options_.realClock ? options_.realClock() - in.realStart : in.realtime + dt;
    ++in.frameCount;

    // By index: a hook may make a service that adds its own system (the window feeds the keyboard).
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeginFrame();
    ProcessLoads();
    RunFixedSteps();
    RunUpdate();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterUpdate();
    in.RunInvokes();
    in.StepSequences(SequencePhase::Frame);
    RunLateUpdate();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndFrame();
    EndOfFrame();
}

void Engine::TickFrames(int frames) {
    for (int i = 0; i < frames; ++i) Tick();
}

void Engine::RunFor(double seconds) {
    double end = in_->time + seconds - kTimeEpsilon;
    while (in_->time < end) Tick();
}

bool Engine::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Tick();
    }
    return done();
}

void Engine::RunFixedSteps() {
    auto& in = *in_;
    in.fixedAccumulator += in.deltaTime;
    // The frame delta is already cut to maximumDeltaTime, which bounds the steps per frame.
    while (in.fixedAccumulator + kTimeEpsilon >= in.fixedDeltaTime) {
        in.fixedAccumulator -= in.fixedDeltaTime;
        in.fixedTime += in.fixedDeltaTime;
        in.inFixedStep = true;
        in.RunPendingStarts();
        in.RunStep(in.fixedUpdaters, Component::kFixedUpdate, &Component::FixedUpdate);
        // By index: a hook may add a system (a service made on first use registers itself).
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(static_cast<float>(in.fixedDeltaTime));
        in.StepSequences(SequencePhase::FixedStep);
        in.inFixedStep = false;
    }
    if (in.fixedAccumulator < 0) in.fixedAccumulator = 0;
}

void Engine::RunUpdate() {
    auto& in = *in_;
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
        auto objects = std::move(in.destroyObjectQueue);
        auto comps = std::move(in.destroyComponentQueue);
        in.destroyObjectQueue.clear();
        in.destroyComponentQueue.clear();
        for (auto& c : comps)
            if (c) in.DestroyNow(c.get());
        for (auto& go : objects)
            if (go) in.DestroyNow(go.get());
    }
    in.Sweep();
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

Scene* EngineInternal::CreationScene(Engine& engine) {
    return staging.empty() ? &engine.activeScene() : staging.back();
}

bool EngineInternal::Visible(const Scene* scene) const {
    if (!staging.empty()) return scene == staging.back();
    return scene && scene->loaded_;
}

void EngineInternal::Register(Component* c) {
    if (dynamic_cast<Transform*>(c)) return;
    fixedUpdaters.push_back(c);
    updaters.push_back(c);
    lateUpdaters.push_back(c);
}

void EngineInternal::RunStep(const std::vector<Component*>& list, uint8_t phase, void (Component::*step)()) {
    // Components added during the step wait for the next one: the count is taken first.
    for (std::size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        if (c->destroyed_ || !c->live_ || !c->started_ || (c->unused_ & phase)) continue;
        (c->*step)();
        if (c->unused_ & phase) listsDirty = true;  // it turned out not to override the step
    }
}

void EngineInternal::QueueStart(Component* c) {
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    pendingStart.push_back(c);
}

void EngineInternal::RunPendingStarts() {
    // A Start may enable more components; they start in the same pass.
    while (!pendingStart.empty()) {
        auto batch = std::move(pendingStart);
        pendingStart.clear();
        for (Component* c : batch) {
            c->startQueued_ = false;
            if (c->destroyed_ || c->started_ || !c->live_) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

void EngineInternal::SendActivation(GameObject* go) {
    // Index loop: a callback may add components to this object.
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c->destroyed_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (go->destroyed_ || !go->activeInHierarchy_) return;
        if (c->enabled_ && !c->live_ && !c->destroyed_) {
            c->live_ = true;
            c->OnEnable();
            QueueStart(c);
        }
        if (go->destroyed_ || !go->activeInHierarchy_) return;
    }
}

void EngineInternal::SendDeactivation(GameObject* go) {
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c->destroyed_) continue;
        if (c->live_) {
            c->live_ = false;
            c->OnDisable();
        }
        if (c->sequences_ > 0) StopSequencesOf(c);
    }
}

void EngineInternal::StartLifecycle(GameObject* root) {
    std::vector<GameObject*> order;
    detail::CollectChildren(root, true, order);
    for (GameObject* go : order) go->building_ = false;
    for (GameObject* go : order)
        if (!go->destroyed_ && go->activeInHierarchy_) SendActivation(go);
}

void EngineInternal::StopSequencesOf(Component* c) {
    for (auto& s : sequences)
        if (s->ownerRaw == c) s->finished = true;
}

void EngineInternal::CancelInvokesOf(Component* c) {
    for (auto& i : invokes)
        if (i.ownerRaw == c) i.cancelled = true;
}

void EngineInternal::DestroyNow(Component* c) {
    if (c->destroyed_) return;
    GameObject* go = c->gameObject_;
    if (c->live_) {
        c->live_ = false;
        c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    c->destroyed_ = true;
    StopSequencesOf(c);
    CancelInvokesOf(c);
    c->MarkDead();
    listsDirty = true;
    auto& list = go->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) {
        deadComponents.push_back(std::move(*it));
        list.erase(it);
    }
}

void EngineInternal::DestroyNow(GameObject* go) {
    if (go->destroyed_) return;
    // Detach first so that look-ups made by OnDestroy callbacks no longer see the object.
    if (Transform* p = go->transform_->parent_) {
        auto& siblings = p->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), go->transform_), siblings.end());
        go->transform_->parent_ = nullptr;
    } else if (go->scene_) {
        auto& roots = go->scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    }
    std::vector<GameObject*> order;
    detail::CollectChildren(go, true, order);
    for (GameObject* o : order) o->destroyed_ = true;
    for (GameObject* o : order) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->destroyed_) continue;
            if (c->live_) {
                c->live_ = false;
                c->OnDisable();
            }
            if (c->awoken_ && !dynamic_cast<Transform*>(c)) c->OnDestroy();
            c->destroyed_ = true;
            if (c->sequences_ > 0) StopSequencesOf(c);
            CancelInvokesOf(c);
            c->MarkDead();
        }
    }
    listsDirty = true;
    for (GameObject* o : order) {
        auto& tagged = byTag[o->tag_];
        tagged.erase(std::remove(tagged.begin(), tagged.end(), o), tagged.end());
        o->MarkDead();
        std::size_t idx = o->arenaIndex_;
        if (idx < objects.size() && objects[idx].get() == o) {
            deadObjects.push_back(std::move(objects[idx]));
            if (idx != objects.size() - 1) {
                objects[idx] = std::move(objects.back());
                objects[idx]->arenaIndex_ = idx;
            }
            objects.pop_back();
        }
    }
}

void EngineInternal::MoveToScene(GameObject* root, Scene* scene) {
    if (root->scene_ == scene) return;
    if (root->scene_) {
        auto& roots = root->scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), root), roots.end());
    }
    std::vector<GameObject*> order;
    detail::CollectChildren(root, true, order);
    for (GameObject* o : order) o->scene_ = scene;
    scene->roots_.push_back(root);
}

void EngineInternal::Sweep() {
    // Finished sequences: their frames are destroyed here, never while they run.
    // Owners are freed only below, so ownerRaw is still valid here.
    for (auto& s : sequences)
        if (s->finished && !s->running && s->ownerRaw) {
            --s->ownerRaw->sequences_;
            s->ownerRaw = nullptr;
        }
    sequences.erase(std::remove_if(sequences.begin(), sequences.end(),
                                   [](const auto& s) { return s->finished && !s->running; }),
                    sequences.end());
    invokes.erase(std::remove_if(invokes.begin(), invokes.end(),
                                 [](const PendingInvoke& i) { return i.cancelled || !i.owner; }),
                  invokes.end());
    if (listsDirty) {
        auto compact = [](std::vector<Component*>& list, uint8_t phase) {
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [phase](Component* c) { return c->destroyed_ || (c->unused_ & phase); }),
                       list.end());
        };
        compact(fixedUpdaters, Component::kFixedUpdate);
        compact(updaters, Component::kUpdate);
        compact(lateUpdaters, Component::kLateUpdate);
        listsDirty = false;
    }
    pendingStart.erase(std::remove_if(pendingStart.begin(), pendingStart.end(),
                                      [](Component* c) { return c->destroyed_; }),
                       pendingStart.end());
    deadComponents.clear();
    deadObjects.clear();
}

// ---------------------------------------------------------------------------------------------
// Sequences and delayed calls

void EngineInternal::StepSequences(SequencePhase phase) {
    for (std::size_t i = 0, n = sequences.size(); i < n; ++i) {
        RunningSequence* s = sequences[i].get();
        if (s->finished) continue;
        s->running = true;
        bool more = s->sequence.Step(phase);
        s->running = false;
        if (!more) s->finished = true;
    }
}

void EngineInternal::RunInvokes() {
    for (std::size_t i = 0; i < invokes.size(); ++i) {
        if (invokes[i].cancelled || !invokes[i].owner) continue;
        if (time + kTimeEpsilon < invokes[i].due) continue;
        auto fn = invokes[i].fn;  // the call may add invokes and move the vector
        if (invokes[i].interval > 0) invokes[i].due += invokes[i].interval;
        else invokes[i].cancelled = true;
        fn();
    }
}

// ---------------------------------------------------------------------------------------------
// Scenes

void SceneManager::Register(std::string name, Builder builder) {
    auto& in = Engine::Current().internal();
    std::string key = ToLower(name);
    for (auto& e : in.builders)
        if (ToLower(e.name) == key) {
            e.builder = std::move(builder);
            return;
        }
    in.builders.push_back({std::move(name), std::move(builder)});
}

bool SceneManager::Exists(std::string_view name) {
    std::string key = ToLower(name);
    for (auto& e : Engine::Current().internal().builders)
        if (ToLower(e.name) == key) return true;
    return false;
}

AsyncOperationPtr SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    return Engine::Current().internal().LoadSceneAsync(name, mode);
}

AsyncOperationPtr EngineInternal::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    auto& in = *this;
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName_ = std::string(name);
    std::string key = ToLower(name);
    const EngineInternal::SceneEntry* entry = nullptr;
    for (auto& e : in.builders)
        if (ToLower(e.name) == key) entry = &e;
    if (!entry) {
        Log::Error("[SceneManager] Scene '{}' is not registered; the current scene stays", name);
        op->done_ = true;
        op->failed_ = true;
        op->progress_ = 1.0f;
        return op;
    }
    in.loads.push_back({op, entry, mode, nullptr, {}, in.frameCount});
    return op;
}

Scene& SceneManager::GetActiveScene() { return Engine::Current().activeScene(); }

namespace {
/// Runs a builder into its own staging scene; the lifecycle waits for the outermost build.
struct BuildScope {
    EngineInternal& in;
    Scene* scene;
    explicit BuildScope(EngineInternal& i, Scene* s) : in(i), scene(s) {
        in.staging.push_back(scene);
        ++in.buildDepth;
    }
    ~BuildScope() {
        in.staging.pop_back();
        --in.buildDepth;
    }
};
}  // namespace

void Engine::ProcessLoads(bool immediate) {
    auto& in = *in_;
    // Loads run one at a time, in the order they were asked for.
    while (!in.loads.empty()) {
        auto& load = in.loads.front();
        if (!load.built) {
            if (!immediate && load.requestedFrame >= in.frameCount) return;  // loading takes at least a frame
            load.built = std::make_unique<Scene>();
            load.built->name_ = load.entry->name;
            bool ok = true;
            {
                BuildScope scope(in, load.built.get());
                try {
                    load.entry->builder(*load.built);
                } catch (const std::exception& e) {
                    Log::Error("[SceneManager] Building scene '{}' failed: {}", load.entry->name, e.what());
                    ok = false;
                }
            }
            load.roots = load.built->roots_;
            if (!ok) {
                for (GameObject* r : load.roots) in.DestroyNow(r);
                load.op->failed_ = true;
                load.op->done_ = true;
                load.op->progress_ = 1.0f;
                in.loads.erase(in.loads.begin());
                continue;
            }
            load.op->progress_ = 0.9f;
            if (!immediate) return;  // activation comes on a later frame
        }
        if (!load.op->allowSceneActivation) return;
        // Activation: the old scenes go (single mode), the new one becomes active, then its
        // objects wake in hierarchy order.
        std::unique_ptr<Scene> scene = std::move(load.built);
        if (load.mode == LoadSceneMode::Single) {
            for (auto& s : in.scenes) {
                if (s.get() == ddol_) continue;
                for (GameObject* r : s->GetRootGameObjects()) in.DestroyNow(r);
                s->loaded_ = false;
                for (auto* sys : systems_) sys->OnSceneUnloaded(*s);
            }
            in.scenes.erase(std::remove_if(in.scenes.begin(), in.scenes.end(),
                                           [this](const auto& s) { return s.get() != ddol_; }),
                            in.scenes.end());
        }
        scene->loaded_ = true;
        active_ = scene.get();
        in.scenes.insert(in.scenes.end() - 1, std::move(scene));
        auto roots = load.roots;
        auto op = load.op;
        in.loads.erase(in.loads.begin());
        for (GameObject* r : roots)
            if (!r->destroyed_) in.StartLifecycle(r);
        op->progress_ = 1.0f;
        op->done_ = true;
        Log::Info("[SceneManager] Scene '{}' is active", active_->name());
    }
}

bool Engine::LoadSceneNow(std::string_view name) {
    auto op = SceneManager::LoadSceneAsync(name);
    ProcessLoads(/*immediate=*/true);
    return op->isDone() && !op->failed_;
}

// ---------------------------------------------------------------------------------------------
// Templates

TemplatePtr MakeTemplate(std::string name, std::function<GameObject*()> build) {
    return std::make_shared<const Template>(Template{std::move(name), std::move(build)});
}

GameObject* Instantiate(const Template& t, Transform* parent) { return EngineInternal::Instantiate(t, parent); }

GameObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    return EngineInternal::Instantiate(t, position, rotation, parent);
}

GameObject* EngineInternal::Instantiate(const Template& t, Transform* parent) {
    auto& engine = Engine::Current();
    auto& in = engine.internal();
    auto staging = std::make_unique<Scene>();
    staging->name_ = "Staging:" + t.name;
    GameObject* root = nullptr;
    bool outermost = in.buildDepth == 0;
    {
        BuildScope scope(in, staging.get());
        try {
            root = t.build ? t.build() : nullptr;
        } catch (const std::exception& e) {
            Log::Error("[Engine] Template '{}' failed to build: {}", t.name, e.what());
            root = nullptr;
        }
    }
    if (!root || root->destroyed_) {
        if (!root) Log::Error("[Engine] Template '{}' built nothing", t.name);
        for (GameObject* r : staging->GetRootGameObjects()) in.DestroyNow(r);
        return nullptr;
    }
    // Extra roots a builder left behind go with the template's root.
    for (GameObject* r : staging->GetRootGameObjects())
        if (r != root) r->transform()->SetParent(root->transform(), true);
    Scene* target = parent ? parent->gameObject()->scene() : in.CreationScene(engine);
    in.MoveToScene(root, target);
    if (parent) root->transform()->SetParent(parent, false);
    if (outermost) in.StartLifecycle(root);
    return root;
}

GameObject* EngineInternal::Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                                        Transform* parent) {
    auto& in = Engine::Current().internal();
    // Place before waking, so that Awake sees the final pose.
    ++in.buildDepth;
    GameObject* root = EngineInternal::Instantiate(t, parent);
    --in.buildDepth;
    if (!root) return nullptr;
    root->transform()->SetPositionAndRotation(position, rotation);
    if (in.buildDepth == 0) in.StartLifecycle(root);
    return root;
}

// ---------------------------------------------------------------------------------------------
// Time, random, resources, prefs

float Time::deltaTime() {
    auto& in = Engine::Current().internal();
    return static_cast<float>(in.inFixedStep ? in.fixedDeltaTime : in.deltaTime);
}
float Time::unscaledDeltaTime() { return static_cast<float>(Engine::Current().internal().unscaledDeltaTime); }
float Time::fixedDeltaTime() { return static_cast<float>(Engine::Current().internal().fixedDeltaTime); }
float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() {
    auto& in = Engine::Current().internal();
    return in.inFixedStep ? in.fixedTime : in.time;
}
float Time::realtimeSinceStartup() { return static_cast<float>(Engine::Current().internal().realtime); }
int Time::frameCount() { return Engine::Current().internal().frameCount; }
float Time::timeScale() { return static_cast<float>(Engine::Current().internal().timeScale); }
void Time::SetTimeScale(float scale) { Engine::Current().internal().timeScale = std::max(0.0f, scale); }
float Time::maximumDeltaTime() { return static_cast<float>(Engine::Current().internal().maximumDeltaTime); }

void RandomSource::Seed(uint32_t seed) {
    // splitmix32 spreads any seed, 0 included, over the whole state.
    uint32_t z = seed;
    for (auto& word : s_) {
        z += 0x9E3779B9u;
        uint32_t x = z;
        x = (x ^ (x >> 16)) * 0x85EBCA6Bu;
        x = (x ^ (x >> 13)) * 0xC2B2AE35u;
        word = x ^ (x >> 16);
    }
}

uint32_t RandomSource::Next() {
    auto rotl = [](uint32_t x, int k) { return (x << k) | (x >> (32 - k)); };
    uint32_t result = rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

void Random::InitState(uint32_t seed) { Engine::Current().internal().random.Seed(seed); }
float Random::value() {
    return static_cast<float>(Engine::Current().internal().random.Next() >> 8) * (1.0f / 16777215.0f);
}
float Random::Range(float min, float max) { return min + (max - min) * value(); }
int Random::Range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(Engine::Current().internal().random.Next() % span));
}
Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}
Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}
Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 v = insideUnitSphere();
        if (v.sqrMagnitude() > 1e-6f) return v.normalized();
    }
}

void Resources::AddErased(std::string_view folder, std::string name, std::type_index type,
                          std::shared_ptr<const void> asset) {
    std::string f = ToLower(folder);
    while (!f.empty() && f.back() == '/') f.pop_back();
    Engine::Current().internal().assets.push_back({f, ToLower(name), type, std::move(asset)});
}

std::vector<std::shared_ptr<const void>> Resources::FindErased(std::string_view path, std::type_index type,
                                                               bool folder) {
    auto& assets = Engine::Current().internal().assets;
    std::vector<std::shared_ptr<const void>> out;
    std::string p = ToLower(path);
    while (!p.empty() && p.back() == '/') p.pop_back();
    if (folder) {
        for (auto& a : assets)
            if (a.type == type && a.folder == p) out.push_back(a.data);
        std::string prefix = p + "/";
        for (auto& a : assets)
            if (a.type == type && a.folder.rfind(prefix, 0) == 0) out.push_back(a.data);
        return out;
    }
    auto slash = p.rfind('/');
    std::string dir = slash == std::string::npos ? "" : p.substr(0, slash);
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    for (auto& a : assets)
        if (a.type == type && a.folder == dir && a.name == name) {
            out.push_back(a.data);
            break;
        }
    return out;
}

PreferenceStore& Prefs() { return Engine::Current().prefs(); }

const std::string& Application::productName() { return Engine::Current().options().productName; }
const std::string& Application::version() { return Engine::Current().options().version; }
const std::string& Application::persistentDataPath() { return Engine::Current().options().dataPath; }

// ---------------------------------------------------------------------------------------------
// Sequences

namespace detail {
int SequenceFrame() { return Engine::Current().internal().frameCount; }
double SequenceTime() { return Engine::Current().internal().time; }
double SequenceRealtime() { return Engine::Current().internal().realtime; }

void WaitAwaiter::await_suspend(Sequence::Handle h) {
    auto& p = h.promise();
    p.kind = kind;
    p.frame = SequenceFrame();
    p.until = kind == Sequence::WaitKind::RealTime ? SequenceRealtime() + seconds : SequenceTime() + seconds;
    p.predicate = std::move(predicate);
    p.work = std::move(work);
}
}  // namespace detail

void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("[Sequence] stopped by an exception: {}", e.what());
    } catch (...) {
        Log::Error("[Sequence] stopped by an unknown exception");
    }
}

bool Sequence::Begin() {
    if (!handle_ || handle_.done()) return false;
    handle_.resume();
    return !handle_.done();
}

bool Sequence::Step(SequencePhase phase) {
    if (!handle_ || handle_.done()) return false;
    return StepHandle(handle_, phase);
}

bool Sequence::StepHandle(Handle h, SequencePhase phase) {
    auto& p = h.promise();
    using K = WaitKind;
    bool ready = false;
    bool laterFrame = detail::SequenceFrame() > p.frame;
    switch (p.kind) {
        case K::None: ready = phase == SequencePhase::Frame; break;
        case K::NextFrame: ready = phase == SequencePhase::Frame && laterFrame; break;
        case K::GameTime:
            ready = phase == SequencePhase::Frame && laterFrame && detail::SequenceTime() + kTimeEpsilon >= p.until;
            break;
        case K::RealTime:
            ready = phase == SequencePhase::Frame && laterFrame &&
                    detail::SequenceRealtime() + kTimeEpsilon >= p.until;
            break;
        case K::Until: ready = phase == SequencePhase::Frame && laterFrame && (!p.predicate || p.predicate()); break;
        case K::FixedStep: ready = phase == SequencePhase::FixedStep; break;
        case K::Async: ready = phase == SequencePhase::Frame && (!p.work || p.work->isDone()); break;
        case K::Child:
            if (p.child && !p.child.done() && StepHandle(p.child, phase)) return true;
            ready = true;
            break;
    }
    if (!ready) return true;
    p.kind = K::None;
    p.predicate = nullptr;
    p.work.reset();
    p.child = nullptr;
    h.resume();
    return !h.done();
}

bool Sequence::await_suspend(Handle parent) {
    // The awaited sequence starts at once; if it finishes without waiting, so does the await.
    if (!Begin()) return false;
    auto& p = parent.promise();
    p.kind = WaitKind::Child;
    p.child = handle_;
    p.frame = detail::SequenceFrame();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Inspector argument parsing

bool ParseArg(const std::string& text, bool& out) {
    if (text == "true" || text == "1") out = true;
    else if (text == "false" || text == "0") out = false;
    else return false;
    return true;
}
bool ParseArg(const std::string& text, long long& out) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE) return false;
    out = v;
    return true;
}
bool ParseArg(const std::string& text, int& out) {
    long long v = 0;
    if (!ParseArg(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}
bool ParseArg(const std::string& text, float& out) {
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}
bool ParseArg(const std::string& text, double& out) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}
bool ParseArg(const std::string& text, std::string& out) {
    out = text;
    return true;
}

}  // namespace kv
