// Scene builders and scene loading.
#include "engine/core/EngineInternal.h"

#include <algorithm>

namespace kv {

// Names are compared without regard to case. Registering one again swaps the builder in place and
// keeps the spelling first given.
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

// This only queues the request; ProcessLoads does the building. An unknown name gives an operation
// that is already done and failed, so a caller polling it does not wait forever.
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

// A load passes through two stages, building and activation. A normal call stops after building a
// scene, so its activation falls to a later call. An immediate call goes on until the queue is
// empty or a load forbids activation.
void Engine::ProcessLoads(bool immediate) {
    auto& in = *in_;
    // Loads run one at a time, in the order they were asked for.
    while (!in.loads.empty()) {
        auto& load = in.loads.front();
        if (!load.built) {
            // A load asked for in frame 10 is built in frame 11 at the earliest.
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
            // The recorded roots serve both outcomes: they are destroyed if the builder threw, or
            // woken at activation.
            load.roots = load.built->roots_;
            // A failed build leaves the active scene alone, finishes its operation and lets the
            // next request proceed.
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
        // The load stays at the front of the queue, so later requests wait behind it too.
        if (!load.op->allowSceneActivation) return;
        // Activation: the old scenes go (single mode), the new one becomes active, then its
        // objects wake in hierarchy order.
        std::unique_ptr<Scene> scene = std::move(load.built);
        if (load.mode == LoadSceneMode::Single) {
            for (auto& s : in.scenes) {
                // The `ddol_` scene outlives a single-mode load, here and in the erase below.
                if (s.get() == ddol_) continue;
                in.DestroyRootsOf(*s);
                s->loaded_ = false;
                RunSystems([&s](EngineSystem& sys) { sys.OnSceneUnloaded(*s); });
            }
            in.scenes.erase(std::remove_if(in.scenes.begin(), in.scenes.end(),
                                           [this](const auto& s) { return s.get() != ddol_; }),
                            in.scenes.end());
        }
        scene->loaded_ = true;
        active_ = scene.get();
        // The new scene goes in before the last entry. After a single-mode load that entry is
        // `ddol_`, so the list must not be empty here.
        in.scenes.insert(in.scenes.end() - 1, std::move(scene));
        // `load` refers into the queue and dangles after the erase, so what is still needed is
        // copied out first. The entry is gone before any object wakes.
        auto roots = load.roots;
        auto op = load.op;
        in.loads.erase(in.loads.begin());
        // A root may have been destroyed since the build, for example by one woken before it.
        for (GameObject* r : roots)
            if (!r->destroyed_) in.StartLifecycle(r);
        op->progress_ = 1.0f;
        // The operation is done only after the roots have started, so code they run while waking
        // still sees it pending.
        op->done_ = true;
        Log::Info("[SceneManager] Scene '{}' is active", active_->name());
    }
}

// Requests queued earlier are processed first. If one of them forbids activation, this scene is
// not reached and the result is false, as it is for an unknown name or a builder that throws.
bool Engine::LoadSceneNow(std::string_view name) {
    auto op = SceneManager::LoadSceneAsync(name);
    ProcessLoads(/*immediate=*/true);
    return op->isDone() && !op->failed_;
}

}  // namespace kv
