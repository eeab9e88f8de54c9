#pragma once
// The engine's bookkeeping, shared by the files of engine/core.
#include "engine/core/Engine.h"
#include "engine/core/TagIndex.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace kv {

/// xoshiro128**: small, fast, and the same numbers on every platform for a given seed.
class RandomSource {
public:
    explicit RandomSource(uint32_t seed = 0) { Seed(seed); }
    void Seed(uint32_t seed);
    uint32_t Next();
    /// The generator's words, for the state hash.
    const uint32_t* state() const { return s_; }

private:
    uint32_t s_[4]{};
};

struct EngineInternal {
    // Objects: the arena owns them; the dead wait here until the frame ends so that no
    // iteration in progress ever touches freed memory.
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<std::unique_ptr<GameObject>> deadObjects;
    std::vector<std::unique_ptr<Component>> deadComponents;
    std::vector<Ref<GameObject>> destroyObjectQueue;
    std::vector<Ref<Component>> destroyComponentQueue;
    TagIndex byTag;
    /// Bumped whenever a component is made or destroyed: an index of components knows when to look again.
    uint64_t componentGeneration = 0;

    // Scenes.
    std::vector<std::unique_ptr<Scene>> scenes;  // loaded ones and the survivors' scene
    std::vector<Scene*> staging;                 // scenes being built, innermost last
    std::vector<std::unique_ptr<Scene>> stagingOwned;
    int buildDepth = 0;  // builders running; the lifecycle of what they make starts at 0
    struct SceneEntry {
        std::string name;
        SceneManager::Builder builder;
    };
    std::vector<SceneEntry> builders;
    struct PendingLoad {
        AsyncOperationPtr op;
        const SceneEntry* entry = nullptr;
        LoadSceneMode mode = LoadSceneMode::Single;
        std::unique_ptr<Scene> built;
        std::vector<GameObject*> roots;
        int requestedFrame = 0;
    };
    std::vector<PendingLoad> loads;

    // Per-step callbacks: every component starts in each list and leaves it once the engine
    // learns that it does not override that step.
    std::vector<Component*> fixedUpdaters, updaters, lateUpdaters;
    std::vector<Component*> pendingStart;
    bool listsDirty = false;

    // Sequences and delayed calls.
    struct RunningSequence {
        uint64_t id = 0;
        Ref<Component> owner;
        Component* ownerRaw = nullptr;
        Sequence sequence;
        bool running = false;
        bool finished = false;
    };
    std::vector<std::unique_ptr<RunningSequence>> sequences;
    uint64_t nextSequenceId = 1;
    struct PendingInvoke {
        Ref<Component> owner;
        Component* ownerRaw = nullptr;
        std::string name;
        double due = 0.0;
        double interval = -1.0;
        std::function<void()> fn;
        bool cancelled = false;
    };
    std::vector<PendingInvoke> invokes;

    // GameObject::RefreshActivity's list of the objects it changed, kept for its capacity.
    std::vector<GameObject*> activityChanged;

    // Time.
    double time = 0.0, fixedTime = 0.0, realtime = 0.0, realStart = 0.0;
    double deltaTime = 0.0, unscaledDeltaTime = 0.0, fixedAccumulator = 0.0;
    double fixedDeltaTime = 0.02, maximumDeltaTime = 1.0 / 3.0, timeScale = 1.0;
    int frameCount = 0;
    bool inFixedStep = false;

    RandomSource random;

    // Resources.
    struct Asset {
        std::string folder;  // lower case
        std::string name;    // lower case
        std::type_index type;
        std::shared_ptr<const void> data;
    };
    std::vector<Asset> assets;

    // ---- operations ----
    static void CollectChildren(const GameObject* root, bool includeInactive, std::vector<GameObject*>& out);
    static std::vector<GameObject*> AllObjects(bool includeInactive);
    static GameObject* Instantiate(const Template& t, Transform* parent);
    static GameObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                                   Transform* parent);
    AsyncOperationPtr LoadSceneAsync(std::string_view name, LoadSceneMode mode);
    Scene* CreationScene(Engine& engine);
    bool Visible(const Scene* scene) const;
    void Register(Component* c);
    void QueueStart(Component* c);
    void RunStep(const std::vector<Component*>& list, uint8_t phase, void (Component::*step)());
    void RunPendingStarts();
    void StartLifecycle(GameObject* root);
    void SendActivation(GameObject* go);
    void SendDeactivation(GameObject* go);
    void DestroyNow(GameObject* go);
    /// Destroys every root of the scene: taken off the scene first, so each is not looked for.
    void DestroyRootsOf(Scene& scene);
    void DestroyNow(Component* c);
    void StopSequencesOf(Component* c);
    void CancelInvokesOf(Component* c);
    void StepSequences(SequencePhase phase);
    void RunInvokes();
    static const char* PhaseName(uint8_t phase);  ///< "FixedUpdate", "Update" or "LateUpdate"
    void Sweep();
    void MoveToScene(GameObject* root, Scene* scene);
};

/// Absorbs rounding when a wait ends exactly on a frame.
inline constexpr double kTimeEpsilon = 1e-6;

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

// By index, not by iterator: a hook may make a service that adds its own system (the window
// feeds the keyboard); one added after the running one still runs in this round.
template <class Hook>
void Engine::RunSystems(Hook hook) {
    systemsRunning_ = true;
    for (runningSystem_ = 0; runningSystem_ < static_cast<std::ptrdiff_t>(systems_.size()); ++runningSystem_)
        hook(*systems_[static_cast<std::size_t>(runningSystem_)]);
    systemsRunning_ = false;
}

}  // namespace kv
