#pragma once
// What the files of engine/ui share: the 2D geometry of rectangles on the screen, hierarchy order,
// and the lists of enabled canvases and event systems.
#include "platform/ui.h"

#include <vector>

namespace kv::uicore {

/// An element of fixed size at `anchor` of its parent plus `position`: what the engine's own
/// screens (the gallery picker, the colour picker) are built of.
inline GameObject* MakeBox(std::string name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size) {
    auto* go = GameObject::Create(std::move(name), parent);
    auto* rect = go->AddComponent<RectTransform>();
    rect->SetAnchors(anchor, anchor);
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return go;
}

/// A 2D affine map: p -> x * p.x + y * p.y + t.
struct Affine2 {
    Vector2 x{1.0f, 0.0f};
    Vector2 y{0.0f, 1.0f};
    Vector2 t{0.0f, 0.0f};

    Vector2 Apply(Vector2 p) const { return x * p.x + y * p.y + t; }
    Vector2 ApplyLinear(Vector2 v) const { return x * v.x + y * v.y; }
    /// This map after `inner`.
    Affine2 operator*(const Affine2& inner) const {
        return {ApplyLinear(inner.x), ApplyLinear(inner.y), Apply(inner.t)};
    }
};

/// A rectangle in some local space and how that space maps to screen pixels.
struct Frame {
    Rect rect;
    Affine2 toScreen;
};

/// The element's own rectangle and local-to-screen map. Without rotation the map is what hit
/// tests use; with it, what drawing uses.
Frame FrameOf(const RectTransform& rt, bool withRotation);

/// Axis-aligned bounds of a rectangle mapped to the screen.
Rect ScreenBounds(const Frame& frame);

/// The canvas on this object if it is a root canvas.
const Canvas* RootCanvasOn(const GameObject* go);

/// Every canvas up the chain is enabled, and there is at least one.
bool UnderEnabledCanvases(const GameObject* go);

/// Sibling indices from the scene's roots down to the object, the scene's load position first:
/// comparing two keys compares hierarchy (draw) order.
std::vector<int> HierarchyKey(const GameObject* go);

struct DrawnGraphic {
    Graphic* graphic;
    int sortingOrder;  ///< effective sorting order of its canvas
};
/// Every shown graphic, back to front (see Canvas::GraphicsInDrawOrder).
std::vector<DrawnGraphic> DrawList();

/// Canvases that are enabled on active objects, in the order they became so. Engine-wide state:
/// a process runs one Engine at a time and the Refs read as missing once their objects are gone.
std::vector<Ref<Canvas>>& EnabledCanvases();

}  // namespace kv::uicore
