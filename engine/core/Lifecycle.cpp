// The components' lifecycle: registration, the per-step lists, activation, starts and destruction.
#include "engine/core/EngineInternal.h"

#include <algorithm>

namespace kv {

const char* EngineInternal::PhaseName(uint8_t phase) {
    return phase == Component::kFixedUpdate ? "FixedUpdate" : phase == Component::kUpdate ? "Update" : "LateUpdate";
}

// Objects made inside a builder go to the innermost staging scene, the back of the stack; outside
// a build they go to the active scene.
Scene* EngineInternal::CreationScene(Engine& engine) {
    return staging.empty() ? &engine.activeScene() : staging.back();
}

// During a build, tag look-ups see only the innermost staging scene, so loaded scenes are hidden.
// Otherwise the scene must be non-null and loaded.
bool EngineInternal::Visible(const Scene* scene) const {
    if (!staging.empty()) return scene == staging.back();
    return scene && scene->loaded_;
}

// Nothing here knows which steps the component overrides, so it joins all three lists; RunStep and
// Sweep thin them out later.
void EngineInternal::Register(Component* c) {
    ++componentGeneration;
    if (dynamic_cast<Transform*>(c)) return;
    fixedUpdaters.push_back(c);
    updaters.push_back(c);
    lateUpdaters.push_back(c);
}

void EngineInternal::RunStep(const std::vector<Component*>& list, uint8_t phase, void (Component::*step)()) {
    // Components added during the step wait for the next one: the count is taken first.
    for (std::size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        // Tested right before the call, because an earlier component in this loop may have
        // destroyed or disabled this one. A destroyed component keeps its entry and its memory
        // until Sweep.
        if (c->destroyed_ || !c->live_ || !c->started_ || (c->unused_ & phase)) continue;
        CallComponent(c, PhaseName(phase), [&] { (c->*step)(); });
        // Only a flag is set: erasing here would shift the entries still to be visited.
        if (c->unused_ & phase) listsDirty = true;  // it turned out not to override the step
    }
}

// started_ keeps Start to once in a lifetime; startQueued_ stops a second entry when a component
// is disabled and enabled again before its Start has run.
void EngineInternal::QueueStart(Component* c) {
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    pendingStart.push_back(c);
}

void EngineInternal::RunPendingStarts() {
    // A Start may enable more components; they start in the same pass.
    while (!pendingStart.empty()) {
        // The batch is taken out first, so that a QueueStart made by a Start grows the fresh
        // vector and not the one being iterated.
        auto batch = std::move(pendingStart);
        pendingStart.clear();
        for (Component* c : batch) {
            // Cleared before the tests, so that a component skipped here because it is not live
            // can be queued again when it is next enabled.
            c->startQueued_ = false;
            if (c->destroyed_ || c->started_ || !c->live_) continue;
            c->started_ = true;
            CallComponent(c, "Start", [c] { c->Start(); });
        }
    }
}

// Each component gets Awake (once in its life), then OnEnable, then a place in the start queue,
// before the next component gets anything.
void EngineInternal::SendActivation(GameObject* go) {
    // Index loop: a callback may add components to this object.
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c->destroyed_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            CallComponent(c, "Awake", [c] { c->Awake(); });
        }
        // The callback may have destroyed or deactivated the object; components not yet awoken
        // then wait for the next activation. GameObject::Create puts the already awoken Transform
        // in slot 0, so on an object that went inactive before this call the loop ends here before
        // any Awake is sent.
        if (go->destroyed_ || !go->activeInHierarchy_) return;
        if (c->enabled_ && !c->live_ && !c->destroyed_) {
            c->live_ = true;
            CallComponent(c, "OnEnable", [c] { c->OnEnable(); });
            QueueStart(c);
        }
        if (go->destroyed_ || !go->activeInHierarchy_) return;
    }
}

// enabled_ is left alone, so a later SendActivation brings the same components back. Sequences end
// here, but delayed calls are not cancelled.
void EngineInternal::SendDeactivation(GameObject* go) {
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c->destroyed_) continue;
        if (c->live_) {
            c->live_ = false;
            CallComponent(c, "OnDisable", [c] { c->OnDisable(); });
        }
        // The count covers sequences not yet swept, and saves a scan of the whole list for a
        // component without one.
        if (c->sequences_ > 0) StopSequencesOf(c);
    }
}

void EngineInternal::StartLifecycle(GameObject* root) {
    std::vector<GameObject*> order;
    detail::CollectChildren(root, true, order);
    // Cleared for the whole tree before the first message, so that an Awake which adds components
    // or changes activity further down takes effect at once.
    for (GameObject* go : order) go->building_ = false;
    for (GameObject* go : order)
        if (!go->destroyed_ && go->activeInHierarchy_) SendActivation(go);
}

// Sequences are only marked, since the caller may be inside one of them; Sweep removes them once
// they no longer run.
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
    ++componentGeneration;
    GameObject* go = c->gameObject_;
    if (c->live_) {
        c->live_ = false;
        CallComponent(c, "OnDisable", [c] { c->OnDisable(); });
    }
    // A component that never had Awake, say on an object that was never active, gets no OnDestroy
    // either.
    if (c->awoken_) CallComponent(c, "OnDestroy", [c] { c->OnDestroy(); });
    c->destroyed_ = true;
    StopSequencesOf(c);
    CancelInvokesOf(c);
    c->MarkDead();
    listsDirty = true;
    auto& list = go->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) {
        // Ownership moves to the dead list because the step lists and pendingStart may still hold
        // the raw pointer; Sweep clears those before it frees the component.
        deadComponents.push_back(std::move(*it));
        list.erase(it);
    }
}

void EngineInternal::DestroyNow(GameObject* go) {
    if (go->destroyed_) return;
    ++componentGeneration;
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
    // Collected before the flags are set: CollectChildren skips destroyed objects and would return
    // nothing afterwards.
    detail::CollectChildren(go, true, order);
    // The whole subtree is flagged before the first callback, so that no OnDestroy finds a sibling
    // or child that is about to go.
    for (GameObject* o : order) o->destroyed_ = true;
    for (GameObject* o : order) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->destroyed_) continue;
            if (c->live_) {
                c->live_ = false;
                CallComponent(c, "OnDisable", [c] { c->OnDisable(); });
            }
            // Create marks every Transform as awoken, so the type test is what keeps OnDestroy
            // from it.
            if (c->awoken_ && !dynamic_cast<Transform*>(c)) CallComponent(c, "OnDestroy", [c] { c->OnDestroy(); });
            c->destroyed_ = true;
            if (c->sequences_ > 0) StopSequencesOf(c);
            CancelInvokesOf(c);
            c->MarkDead();
        }
    }
    listsDirty = true;
    for (GameObject* o : order) {
        byTag.Remove(o->tag_, o, o->tagSlot_);
        o->MarkDead();
        std::size_t idx = o->arenaIndex_;
        if (idx < objects.size() && objects[idx].get() == o) {
            deadObjects.push_back(std::move(objects[idx]));
            // The last object fills the gap, so removal shifts nothing. With 5 objects and idx 1,
            // the object in slot 4 moves to slot 1, its arenaIndex_ becomes 1, and 4 slots remain.
            if (idx != objects.size() - 1) {
                objects[idx] = std::move(objects.back());
                objects[idx]->arenaIndex_ = idx;
            }
            objects.pop_back();
        }
    }
}

// A root that an earlier root's callback already destroyed is still allocated until Sweep, so the
// second DestroyNow just returns.
void EngineInternal::DestroyRootsOf(Scene& scene) {
    std::vector<GameObject*> roots = std::move(scene.roots_);
    scene.roots_.clear();
    for (GameObject* r : roots) {
        DestroyNow(r);
    }
}

// The root must have no parent, since it is added to the new scene's roots. No lifecycle messages
// are sent.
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

// Must not run while a step or callback is in progress: it shortens lists that are walked by index
// and frees the dead.
void EngineInternal::Sweep() {
    // Finished sequences: their frames are destroyed here, never while they run.
    // Owners are freed only below, so ownerRaw is still valid here.
    for (auto& s : sequences)
        if (s->finished && !s->running && s->ownerRaw) {
            // Balances the increment in Component::StartCoroutine. A sequence finished while
            // running keeps its entry and its count until a later sweep.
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
    // Freed last, because the predicates above read destroyed_ through raw pointers to these
    // components.
    deadComponents.clear();
    deadObjects.clear();
}

}  // namespace kv
