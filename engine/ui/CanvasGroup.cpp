// Canvas groups: alpha, interaction and raycast blocking for a whole branch.
#include "platform/ui.h"

#include <cmath>

namespace kv {

namespace {
// Calls f on every enabled group that applies to go, nearest first, up to and including the
// first that ignores its parents. f returns false to stop early.
template <class F>
void ForEachGroup(const GameObject* go, F f) {
    // Without an object no group applies, and the callers return their neutral start values: alpha
    // 1, or true.
    if (!go) return;
    for (Transform* t = go->transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!f(*g)) return;
            // Remembered rather than acted on at once, so that the other groups on the same object
            // still count before the walk ends.
            stop = stop || g->ignoreParentGroups();
        }
        if (stop) return;
    }
}
}  // namespace

void CanvasGroup::SetAlpha(float alpha) {
    if (std::isnan(alpha)) {
        Log::Warning("[CanvasGroup] '{}': alpha NaN refused; kept {}", name(), alpha_);
        return;
    }
    alpha_ = Mathf::Clamp01(alpha);
}

void CanvasGroup::SetInteractable(bool value) {
    // An unchanged value returns early and spares the walk over the children.
    if (interactable_ == value) return;
    interactable_ = value;
    NotifySelectables();
}

void CanvasGroup::SetIgnoreParentGroups(bool value) {
    if (ignoreParentGroups_ == value) return;
    ignoreParentGroups_ = value;
    NotifySelectables();
}

float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    float alpha = 1.0f;
    ForEachGroup(go, [&](const CanvasGroup& g) {
        // Nested groups multiply: 0.5 inside 0.5 gives 0.25.
        alpha *= g.alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::EffectiveInteractable(const GameObject* go) {
    bool result = true;
    // The assignment is also the return value, so the first group that says no ends the walk with
    // false, and a parent cannot turn that back.
    ForEachGroup(go, [&](const CanvasGroup& g) { return result = g.interactable(); });
    return result;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject* go) {
    bool result = true;
    ForEachGroup(go, [&](const CanvasGroup& g) { return result = g.blocksRaycasts(); });
    return result;
}

// ForEachGroup skips disabled groups, so switching one on or off can change the result for the
// selectables below it.
void CanvasGroup::OnEnable() { NotifySelectables(); }
void CanvasGroup::OnDisable() { NotifySelectables(); }

void CanvasGroup::NotifySelectables() {
    // With no object there is no branch to tell.
    if (!gameObject()) return;
    for (Selectable* s : GetComponentsInChildren<Selectable>(true)) s->OnCanvasGroupChanged();
}

void CanvasGroup::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Bind("SetAlpha", this, &CanvasGroup::SetAlpha);
    inspector.Bind("SetInteractable", this, &CanvasGroup::SetInteractable);
    inspector.Bind("SetBlocksRaycasts", this, &CanvasGroup::SetBlocksRaycasts);
}

}  // namespace kv
