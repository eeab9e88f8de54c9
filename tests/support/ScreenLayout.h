#pragma once
// What the player sees, checked for controls lying over one another or off the screen: the
// widgets of every canvas drawn now, at the window sizes players use.
#include "platform/rendering.h"
#include "platform/ui.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace kv::test {

/// One thing on the screen: a direct child of a full-screen layer (a canvas, the controls
/// panel, the walking panel ...) and every graphic drawn under it.
struct ScreenWidget {
    std::string path;
    Rect rect;  ///< screen pixels, the union of what it draws
    bool takesTaps = false;  ///< a graphic of it is a tap target
};

inline bool Contains(const Rect& outer, const Rect& inner) {
    return inner.xMin() >= outer.xMin() - 1 && inner.xMax() <= outer.xMax() + 1 && inner.yMin() >= outer.yMin() - 1 &&
           inner.yMax() <= outer.yMax() + 1;
}

/// A plate drawn behind a label: it takes no taps and holds the other whole.
inline bool IsBacking(const ScreenWidget& plate, const ScreenWidget& on) {
    return !plate.takesTaps && Contains(plate.rect, on.rect);
}

inline bool CoversScreen(const Rect& r) {
    return r.width >= 0.9f * static_cast<float>(Screen::width()) && r.height >= 0.9f * static_cast<float>(Screen::height());
}

/// What the player sees now, grouped into widgets. Full-screen backings and fades are layers, not
/// widgets; a graphic neither drawn nor taking taps (a clear fade) does not count.
inline std::vector<ScreenWidget> DrawnWidgets() {
    std::vector<ScreenWidget> widgets;
    for (Graphic* graphic : Canvas::GraphicsInDrawOrder()) {
        const RectTransform* rt = graphic->rectTransform();
        if (!rt) continue;
        const Rect r = rt->ScreenRect();
        if (CoversScreen(r) || r.width <= 0 || r.height <= 0) continue;
        if (graphic->drawColor().a <= 0.0f && !graphic->raycastTarget()) continue;
        // Up to the last ancestor below a full-screen layer.
        const GameObject* root = graphic->gameObject();
        for (const Transform* parent = root->transform()->parent(); parent; parent = parent->parent()) {
            const auto* prt = parent->gameObject()->GetComponent<RectTransform>();
            if (!prt || parent->gameObject()->GetComponent<Canvas>() || CoversScreen(prt->ScreenRect())) break;
            root = parent->gameObject();
        }
        const std::string path = root->Path();
        auto it = std::find_if(widgets.begin(), widgets.end(), [&](const ScreenWidget& w) { return w.path == path; });
        if (it == widgets.end()) {
            widgets.push_back({path, r, graphic->raycastTarget()});
            continue;
        }
        it->takesTaps = it->takesTaps || graphic->raycastTarget();
        const float x0 = std::min(it->rect.xMin(), r.xMin()), y0 = std::min(it->rect.yMin(), r.yMin());
        it->rect = Rect::MinMaxRect(x0, y0, std::max(it->rect.xMax(), r.xMax()), std::max(it->rect.yMax(), r.yMax()));
    }
    return widgets;
}

inline std::string Describe(const ScreenWidget& w) {
    std::ostringstream out;
    out << w.path << " [" << w.rect.xMin() << ".." << w.rect.xMax() << " x " << w.rect.yMin() << ".." << w.rect.yMax()
        << "]";
    return out.str();
}

/// Every pair that shares more than a pixel, and every widget that leaves the screen.
inline std::vector<std::string> LayoutFaults() {
    std::vector<std::string> faults;
    const std::vector<ScreenWidget> widgets = DrawnWidgets();
    const Rect screen{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const Rect& a = widgets[i].rect;
        if (a.xMin() < screen.xMin() - 1 || a.yMin() < screen.yMin() - 1 || a.xMax() > screen.xMax() + 1 ||
            a.yMax() > screen.yMax() + 1)
            faults.push_back("off the screen: " + Describe(widgets[i]));
        for (std::size_t j = i + 1; j < widgets.size(); ++j) {
            const Rect& b = widgets[j].rect;
            if (IsBacking(widgets[i], widgets[j]) || IsBacking(widgets[j], widgets[i])) continue;
            const float w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
            const float h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
            if (w > 1.0f && h > 1.0f) faults.push_back(Describe(widgets[i]) + " overlaps " + Describe(widgets[j]));
        }
    }
    return faults;
}

struct LayoutSize {
    int width, height;
};
inline constexpr LayoutSize kLayoutSizes[] = {{1280, 720}, {1920, 1080}, {1024, 768}};

/// Every fault at each of the sizes, one a line, each named with `screen`; empty when none.
inline std::string Faults(const char* screen) {
    std::ostringstream out;
    for (LayoutSize size : kLayoutSizes) {
        Screen::SetResolution(size.width, size.height);
        for (const std::string& fault : LayoutFaults())
            out << screen << " at " << size.width << "x" << size.height << ": " << fault << "\n";
    }
    return out.str();
}

/// The screen rectangle of everything `object` and its children draw, seen by the main camera.
inline Rect ObjectOnScreen(GameObject* object) {
    Camera* camera = Camera::main();
    if (!camera || !object) return {};
    const Matrix4x4 toClip = camera->projectionMatrix() * camera->worldToCameraMatrix();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Renderer* renderer : object->GetComponentsInChildren<Renderer>()) {
        const Bounds b = renderer->bounds();
        if (b.extents == Vector3::zero) continue;
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 c = b.center + Vector3{corner & 1 ? b.extents.x : -b.extents.x,
                                                 corner & 2 ? b.extents.y : -b.extents.y,
                                                 corner & 4 ? b.extents.z : -b.extents.z};
            const Vector4 clip = toClip * Vector4{c.x, c.y, c.z, 1.0f};
            if (clip.w <= 0.0f) continue;
            const float sx = (clip.x / clip.w + 1.0f) * 0.5f * static_cast<float>(Screen::width());
            const float sy = (clip.y / clip.w + 1.0f) * 0.5f * static_cast<float>(Screen::height());
            x0 = std::min(x0, sx), y0 = std::min(y0, sy), x1 = std::max(x1, sx), y1 = std::max(y1, sy);
        }
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

}  // namespace kv::test
