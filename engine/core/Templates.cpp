// Templates: a builder run in its own staging scene, then placed and started.
#include "engine/core/EngineInternal.h"

#include <algorithm>

namespace kv {

TemplatePtr MakeTemplate(std::string name, std::function<GameObject*()> build) {
    return std::make_shared<const Template>(Template{std::move(name), std::move(build)});
}

GameObject* Instantiate(const Template& t, Transform* parent) { return EngineInternal::Instantiate(t, parent); }

GameObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    return EngineInternal::Instantiate(t, position, rotation, parent);
}

// The builder runs against a staging scene, so a failed build can be cleared away whole. Nothing
// wakes until the root is in its target scene and under its parent.
GameObject* EngineInternal::Instantiate(const Template& t, Transform* parent) {
    auto& engine = Engine::Current();
    auto& in = engine.internal();
    auto staging = std::make_unique<Scene>();
    staging->name_ = "Staging:" + t.name;
    GameObject* root = nullptr;
    // Read before BuildScope opens. Inside another build this is false, and starting the object is
    // left to the outer build.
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
    // A root the builder itself destroyed also gives null, without the message. Whatever else it
    // left in staging is destroyed too.
    if (!root || root->destroyed_) {
        if (!root) Log::Error("[Engine] Template '{}' built nothing", t.name);
        for (GameObject* r : staging->GetRootGameObjects()) in.DestroyNow(r);
        return nullptr;
    }
    // Extra roots a builder left behind go with the template's root.
    for (GameObject* r : staging->GetRootGameObjects())
        if (r != root) r->transform()->SetParent(root->transform(), true);
    Scene* target = parent ? parent->gameObject()->scene() : in.CreationScene(engine);
    // The staging scene dies when this function returns, so the root has to leave it before then.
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
    // The raised depth makes the inner call skip StartLifecycle. Called at depth 0, it sees 1, the
    // depth drops back to 0, and the object starts below once placed. Called during a build,
    // neither starts it.
    GameObject* root = EngineInternal::Instantiate(t, parent);
    --in.buildDepth;
    if (!root) return nullptr;
    root->transform()->SetPositionAndRotation(position, rotation);
    if (in.buildDepth == 0) in.StartLifecycle(root);
    return root;
}

}  // namespace kv
