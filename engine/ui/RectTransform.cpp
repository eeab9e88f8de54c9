// Rectangles: anchoring in the parent's rectangle and the way up to the screen.
#include "engine/ui/UiInternal.h"

#include <algorithm>

namespace kv {

namespace uicore {

namespace {

// Works out where a rectangle lies from its anchors, pivot, size and parents. FrameOf and
// ParentFrame call each other up the hierarchy until they meet a root canvas or run out of
// parents, and each level combines its own map with its parent's. A frame holds a rectangle in
// local units and the map from those units to the screen. The results are computed anew on each
// call. Layout sizes and upright bounds leave rotation out, while the pivot's screen position and
// the corners include it.
Frame ScreenFrame() {
    return {Rect{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}, {}};
}

// A root canvas covers the screen: its rectangle is the screen in canvas units about its centre.
Frame RootCanvasFrame(const Canvas& canvas) {
    // The scale is divided by below, so it must not be zero. On a 1920 x 1080 screen with a scale
    // of 2, the canvas is 960 x 540 units from (-480, -270), and its origin maps to pixel (960,
    // 540).
    float s = canvas.scaleFactor();
    Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    Vector2 size = screen / s;
    Affine2 toScreen{{s, 0.0f}, {0.0f, s}, screen * 0.5f};
    return {Rect{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}, toScreen};
}

// The Transform's scale (and rotation) as a 2D map about the pivot.
Affine2 LinearOf(const Transform& t, bool withRotation) {
    Vector3 s = t.localScale();
    if (!withRotation) return {{s.x, 0.0f}, {0.0f, s.y}, {}};
    // The scaled axes are rotated in 3D and their z is dropped, so a turn out of the screen plane
    // shortens the rectangle.
    Vector3 x = t.localRotation() * Vector3{s.x, 0.0f, 0.0f};
    Vector3 y = t.localRotation() * Vector3{0.0f, s.y, 0.0f};
    return {{x.x, x.y}, {y.x, y.y}, {}};
}

Frame ParentFrame(const GameObject* go, bool withRotation) {
    // Parents with neither a root canvas nor a RectTransform are passed over, so their scale and
    // rotation have no effect here.
    for (Transform* t = go->transform()->parent(); t; t = t->parent()) {
        const GameObject* p = t->gameObject();
        if (const Canvas* c = RootCanvasOn(p)) return RootCanvasFrame(*c);
        if (const RectTransform* rt = p->GetComponent<RectTransform>()) return FrameOf(*rt, withRotation);
    }
    return ScreenFrame();
}

}  // namespace

Frame FrameOf(const RectTransform& rt, bool withRotation) {
    const GameObject* go = rt.gameObject();
    // A root canvas takes its frame from the screen, and its own anchors, size and pivot are not
    // read.
    if (const Canvas* c = RootCanvasOn(go)) return RootCanvasFrame(*c);
    Frame parent = ParentFrame(go, withRotation);
    Vector2 parentMin = parent.rect.min(), parentSize = parent.rect.size();
    Vector2 anchorMin = parentMin + Vector2::Scale(rt.anchorMin(), parentSize);
    Vector2 anchorMax = parentMin + Vector2::Scale(rt.anchorMax(), parentSize);
    // The size is the span between the anchors plus sizeDelta. In a parent 200 wide, anchors 0 and
    // 1 with a sizeDelta of -20 give 180, while equal anchors with a sizeDelta of 50 give 50.
    Vector2 size = anchorMax - anchorMin + rt.sizeDelta();
    Vector2 pivot = rt.pivot();
    Vector2 pivotInParent = anchorMin + Vector2::Scale(anchorMax - anchorMin, pivot) + rt.anchoredPosition();
    Affine2 local = LinearOf(*go->transform(), withRotation);
    local.t = pivotInParent;
    // The rectangle is placed around its pivot, so the pivot is the local origin and scale and
    // rotation turn about it.
    return {Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}, parent.toScreen * local};
}

// Expects a frame made without rotation, for which two opposite corners are enough to give the
// bounds.
Rect ScreenBounds(const Frame& frame) {
    // A negative scale mirrors the rectangle: take the bounds of the mapped corners.
    Vector2 a = frame.toScreen.Apply(frame.rect.min());
    Vector2 b = frame.toScreen.Apply(frame.rect.max());
    Vector2 lo = Vector2::Min(a, b), hi = Vector2::Max(a, b);
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

}  // namespace uicore

Vector2 RectTransform::offsetMin() const { return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_); }

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one - pivot_);
}

// Moves the minimum corner and leaves offsetMax where it is. With pivot 0.5, size 100 and position
// 0, the offsets are -50 and 50; setting -30 makes the size 80 and the position 10, which gives
// -30 and 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    anchoredPosition_ += Vector2::Scale(offset, Vector2::one - pivot_);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    sizeDelta_ += offset;
    // Growth by offset moves the pivot by its share of it, which keeps offsetMin unchanged.
    anchoredPosition_ += Vector2::Scale(offset, pivot_);
}

Rect RectTransform::rect() const { return uicore::FrameOf(*this, false).rect; }

Rect RectTransform::ScreenRect() const { return uicore::ScreenBounds(uicore::FrameOf(*this, false)); }

// The pivot is the local origin, so the translation of the map is already its screen position.
Vector2 RectTransform::screenPosition() const { return uicore::FrameOf(*this, true).toScreen.t; }

std::array<Vector2, 4> RectTransform::ScreenCorners() const {
    uicore::Frame f = uicore::FrameOf(*this, true);
    const Rect& r = f.rect;
    return {f.toScreen.Apply({r.xMin(), r.yMin()}), f.toScreen.Apply({r.xMin(), r.yMax()}),
            f.toScreen.Apply({r.xMax(), r.yMax()}), f.toScreen.Apply({r.xMax(), r.yMin()})};
}

void RectTransform::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    Rect r = ScreenRect();
    inspector.BeginObject("screenRect");
    inspector.Field("x", r.x);
    inspector.Field("y", r.y);
    inspector.Field("width", r.width);
    inspector.Field("height", r.height);
    inspector.EndObject();
}

}  // namespace kv
