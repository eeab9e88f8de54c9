// Canvases: scale to the screen, sorting, and the draw order of everything on them.
#include "engine/ui/UiInternal.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace uicore {

namespace {
// Holds the canvases in the order they were enabled, which says nothing about drawing; DrawList
// sorts them.
const PerRun<std::vector<Ref<Canvas>>> enabledCanvases;
}  // namespace

std::vector<Ref<Canvas>>& EnabledCanvases() { return enabledCanvases; }

const Canvas* RootCanvasOn(const GameObject* go) {
    const Canvas* c = go->GetComponent<Canvas>();
    return c && c->isRootCanvas() ? c : nullptr;
}

// Looks at the enabled flag of the canvases, not at whether their objects are active. One disabled
// canvas on the way up is enough for false, and so is having no canvas at all.
bool UnderEnabledCanvases(const GameObject* go) {
    bool any = false;
    for (Transform* t = go->transform(); t; t = t->parent()) {
        for (Canvas* c : t->gameObject()->GetComponents<Canvas>()) {
            if (!c->enabled()) return false;
            any = true;
        }
    }
    return any;
}

// Builds the key from the object upwards and then reverses it to scene, root, then sibling
// indices. Compared element by element, {0, 2} comes before {0, 2, 1}, so a parent sorts before
// its children and these before the next root.
std::vector<int> HierarchyKey(const GameObject* go) {
    std::vector<int> key;
    for (const Transform* t = go->transform(); t->parent(); t = t->parent()) key.push_back(t->GetSiblingIndex());
    const GameObject* root = go->transform()->root()->gameObject();
    const Scene* scene = root->scene();
    auto scenes = Engine::Current().loadedScenes();
    auto sceneIt = std::find(scenes.begin(), scenes.end(), scene);
    // Without a scene the root index is 0 and the scene index equals the number of loaded scenes,
    // so such an object sorts behind the loaded ones.
    auto roots = scene ? scene->GetRootGameObjects() : std::vector<GameObject*>{};
    auto rootIt = std::find(roots.begin(), roots.end(), root);
    key.push_back(static_cast<int>(rootIt - roots.begin()));
    key.push_back(static_cast<int>(sceneIt - scenes.begin()));
    std::reverse(key.begin(), key.end());
    return key;
}

}  // namespace uicore

namespace {

// Walks one canvas's hierarchy in draw order (parents before children, siblings in order).
void CollectDrawn(GameObject* go, int order, std::vector<uicore::DrawnGraphic>& out) {
    if (Canvas* canvas = go->GetComponent<Canvas>()) {
        if (!canvas->isActiveAndEnabled()) return;  // a disabled canvas hides its whole branch
        // A nested canvas without its own sorting keeps the order handed down from above.
        if (canvas->overrideSorting() || canvas->isRootCanvas()) order = canvas->sortingOrder();
    }
    // Added before the children are visited, which puts a parent's graphics ahead of theirs in the
    // list.
    for (Graphic* g : go->GetComponents<Graphic>())
        if (g->isActiveAndEnabled()) out.push_back({g, order});
    for (Transform* child : go->transform()->children())
        if (child->gameObject()->activeInHierarchy()) CollectDrawn(child->gameObject(), order, out);
}

}  // namespace

int Canvas::effectiveSortingOrder() const {
    // The recursion ends at the nearest canvas that overrides sorting, or else at the topmost one.
    if (overrideSorting_) return sortingOrder_;
    Transform* parent = transform()->parent();
    Canvas* above = parent ? parent->gameObject()->GetComponentInParent<Canvas>() : nullptr;
    return above ? above->effectiveSortingOrder() : sortingOrder_;
}

void Canvas::SetReferenceResolution(Vector2 resolution) {
    // scaleFactor divides by both sides and takes a logarithm, so neither may be zero or negative.
    // NaN fails the comparison too.
    if (!(resolution.x > 0.0f && resolution.y > 0.0f)) {
        Log::Warning("[Canvas] '{}': reference resolution ({}, {}) must be positive; kept ({}, {})", name(),
                     resolution.x, resolution.y, referenceResolution_.x, referenceResolution_.y);
        return;
    }
    referenceResolution_ = resolution;
}

void Canvas::SetMatchWidthOrHeight(float match) {
    if (std::isnan(match)) {
        Log::Warning("[Canvas] '{}': matchWidthOrHeight NaN refused; kept {}", name(), matchWidthOrHeight_);
        return;
    }
    matchWidthOrHeight_ = Mathf::Clamp01(match);
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    // Nested canvases take the root's scale, so their own reference resolution and match value
    // have no effect.
    if (root != this) return root->scaleFactor();
    // Blending the two ratios in log space makes a screen twice as wide and half as high scale 1.
    float logWidth = std::log2(static_cast<float>(Screen::width()) / referenceResolution_.x);
    float logHeight = std::log2(static_cast<float>(Screen::height()) / referenceResolution_.y);
    // With a reference of 1920 x 1080 and a screen of 3840 x 540 the logs are 1 and -1: match 0
    // gives scale 2, match 1 gives 0.5, and 0.5 gives 1.
    return std::exp2(Mathf::LerpUnclamped(logWidth, logHeight, matchWidthOrHeight_));
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

// Goes on to the very top instead of stopping at the first canvas found, so the outermost wins,
// enabled or not. With none above, the canvas is its own root.
Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    return root;
}

std::vector<uicore::DrawnGraphic> uicore::DrawList() {
    auto& enabled = EnabledCanvases();
    // References to destroyed canvases must go first, as the loop below calls through each one.
    std::erase_if(enabled, [](const Ref<Canvas>& c) { return c == nullptr; });
    std::vector<std::pair<std::vector<int>, Canvas*>> roots;
    for (const Ref<Canvas>& c : enabled)
        if (c->isRootCanvas() && c->isActiveAndEnabled()) roots.emplace_back(HierarchyKey(c->gameObject()), c.get());
    // Puts the roots in hierarchy order, which later decides between equal sorting orders.
    std::sort(roots.begin(), roots.end());

    std::vector<DrawnGraphic> drawn;
    for (auto& [key, canvas] : roots) CollectDrawn(canvas->gameObject(), canvas->sortingOrder(), drawn);
    // The sort has to be stable: graphics A, B, C with orders 0, 5, 0 become A, C, B, and A stays
    // ahead of C as in the hierarchy.
    std::stable_sort(drawn.begin(), drawn.end(),
                     [](const DrawnGraphic& a, const DrawnGraphic& b) { return a.sortingOrder < b.sortingOrder; });
    return drawn;
}

std::vector<Graphic*> Canvas::GraphicsInDrawOrder() {
    std::vector<Graphic*> out;
    for (const uicore::DrawnGraphic& d : uicore::DrawList()) out.push_back(d.graphic);
    return out;
}

void Canvas::OnEnable() {
    auto& enabled = uicore::EnabledCanvases();
    // A canvas listed twice would have its graphics collected twice.
    if (std::none_of(enabled.begin(), enabled.end(), [this](const Ref<Canvas>& c) { return c.get() == this; }))
        enabled.emplace_back(this);
}

void Canvas::OnDisable() {
    std::erase_if(uicore::EnabledCanvases(), [this](const Ref<Canvas>& c) { return c == nullptr || c.get() == this; });
}

void Canvas::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    // Follows from the screen size, so the full state hash changes with the window as well.
    inspector.Field("scaleFactor", scaleFactor());
}

}  // namespace kv
