/*
 * Rebuilds the interface as one vertex list plus batches that index into it. Images and texts are
 * both reduced to triangles that end in AddTriangle, which extends the last batch or opens a new
 * one when the texture changes. Graphics are visited in draw order and later triangles cover
 * earlier ones, so batches must be drawn in sequence and cannot be regrouped by texture.
 */
#include "engine/render/UiGeometry.h"

#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Bilinear map of a point in the unit square onto the quad (bottom-left, top-left, top-right,
// bottom-right): rotation and scale of the element come along.
Vector2 OnQuad(const std::array<Vector2, 4>& q, Vector2 f) {
    Vector2 bottom = Vector2::LerpUnclamped(q[0], q[3], f.x), top = Vector2::LerpUnclamped(q[1], q[2], f.x);
    return Vector2::LerpUnclamped(bottom, top, f.y);
}

Vector2 Dir(float degrees) {
    float r = degrees * Mathf::Deg2Rad;
    return {std::cos(r), std::sin(r)};
}

// From c along d, where the ray leaves the unit square.
Vector2 ToEdge(Vector2 c, Vector2 d) {
    // Takes the nearest wall the ray heads for. From (0.5, 0.5) along (0.6, 0.8) the right wall is
    // at t = 0.833 and the top at 0.625, so the result is (0.875, 1). The tolerance matters when c
    // lies on an edge: at 180 degrees the sine can round to a tiny negative number, which would
    // otherwise give t = 0 and collapse the point onto c.
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1.0f - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1.0f - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
    return c + d * t;
}

// Converts the sprite's pixel rectangle to fractions of its texture. The full 0..1 range for a
// missing sprite lets plain coloured images use the same vertex code.
Rect SpriteUv(const Sprite* sprite) {
    if (!sprite || !sprite->texture || sprite->rect.width <= 0 || sprite->rect.height <= 0) return {0, 0, 1, 1};
    float w = static_cast<float>(sprite->texture->width()), h = static_cast<float>(sprite->texture->height());
    return {sprite->rect.x / w, sprite->rect.y / h, sprite->rect.width / w, sprite->rect.height / h};
}

}  // namespace

std::vector<Vector2> UiGeometry::FillPolygon(const Image& image) {
    float amount = image.type() == Image::Type::Filled ? image.fillAmount() : 1.0f;
    if (amount <= 0.0f) return {};
    // A complete fill returns here, so the radial code below only sees amounts between 0 and 1.
    if (image.type() != Image::Type::Filled || amount >= 1.0f) return {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    int origin = image.fillOrigin();
    bool cw = image.fillClockwise();
    switch (image.fillMethod()) {
        case Image::FillMethod::Horizontal: {
            // An amount of 0.25 covers x from 0 to 0.25 for origin 0, and from 0.75 to 1
            // otherwise.
            float x0 = origin == 0 ? 0.0f : 1.0f - amount, x1 = origin == 0 ? amount : 1.0f;
            return {{x0, 0}, {x0, 1}, {x1, 1}, {x1, 0}};
        }
        case Image::FillMethod::Vertical: {
            float y0 = origin == 0 ? 0.0f : 1.0f - amount, y1 = origin == 0 ? amount : 1.0f;
            return {{0, y0}, {0, y1}, {1, y1}, {1, y0}};
        }
        default: break;
    }
    // Radial: a centre, the angle the sweep starts at (degrees, counter-clockwise from +x) and
    // its range. Clockwise sweeps turn the angle down.
    Vector2 centre{0.5f, 0.5f};
    float start = 0.0f, range = 360.0f;
    if (image.fillMethod() == Image::FillMethod::Radial360) {
        constexpr float starts[] = {270.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
        // The origin indexes this table and the ones below unchecked, so it must be 0 to 3.
        start = starts[origin];
    } else if (image.fillMethod() == Image::FillMethod::Radial180) {
        range = 180.0f;
        constexpr Vector2 centres[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};  // bottom, left, top, right
        constexpr float cwStarts[] = {180.0f, 90.0f, 0.0f, 270.0f};
        centre = centres[origin];
        // Both directions cover the same half, from opposite ends. At the bottom, clockwise runs
        // from 180 down to 0 and counter-clockwise from 0 up to 180.
        start = cw ? cwStarts[origin] : cwStarts[origin] - 180.0f;
    } else {
        range = 90.0f;
        // The centre is the corner itself: bottom-left, top-left, top-right, bottom-right.
        constexpr Vector2 centres[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        constexpr float cwStarts[] = {90.0f, 0.0f, 270.0f, 180.0f};
        centre = centres[origin];
        start = cw ? cwStarts[origin] : cwStarts[origin] - 90.0f;
    }
    // A clockwise Radial360 from the bottom with amount 0.25 starts at 270 and sweeps -90, ending
    // at 180 on the left.
    float sweep = range * amount * (cw ? -1.0f : 1.0f);
    // Sample the sweep finely and at the square's corners, so its edge follows the rectangle exactly.
    std::vector<float> angles;
    constexpr int kSteps = 64;
    for (int i = 0; i <= kSteps; ++i) angles.push_back(start + sweep * static_cast<float>(i) / kSteps);
    for (Vector2 corner : {Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 1}, Vector2{0, 1}}) {
        Vector2 d = corner - centre;
        // In a 90-degree fill one corner is the centre itself and has no direction.
        if (d.sqrMagnitude() < 1e-8f) continue;
        float a = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
        // How far the corner lies from the start, measured along the sweep. For the clockwise
        // quarter above, the corner (0, 0) is at -135 degrees, which gives 405 and wraps to 45.
        // That is inside the 90-degree sweep, so the angle 225 is added.
        float rel = Mathf::Repeat((a - start) * (cw ? -1.0f : 1.0f), 360.0f);
        if (rel > 0.0f && rel < std::abs(sweep)) angles.push_back(start + rel * (cw ? -1.0f : 1.0f));
    }
    // The corner angles were appended at the end, and the fan needs its points in sweep order.
    std::sort(angles.begin(), angles.end(), [cw](float a, float b) { return cw ? a > b : a < b; });
    std::vector<Vector2> poly{centre};
    for (float a : angles) poly.push_back(ToEdge(centre, Dir(a)));
    return poly;
}

void UiGeometry::Build() {
    vertices_.clear();
    batches_.clear();
    for (Graphic* g : Canvas::GraphicsInDrawOrder()) {
        if (!g->rectTransform()) continue;
        // Graphics that are neither images nor texts add nothing.
        if (auto* image = dynamic_cast<Image*>(g)) AddImage(*image);
        else if (auto* text = dynamic_cast<Text*>(g)) AddText(*text);
    }
}

void UiGeometry::AddTriangle(UiVertex a, UiVertex b, UiVertex c, const std::shared_ptr<const Texture2D>& texture) {
    // The batch must be opened before the vertices go in, so that first is the index of its own
    // first vertex. A null texture counts as a texture of its own here.
    if (batches_.empty() || batches_.back().texture != texture) batches_.push_back({texture, vertices_.size(), 0});
    vertices_.insert(vertices_.end(), {a, b, c});
    batches_.back().count += 3;
}

void UiGeometry::AddQuad(const std::array<Vector2, 4>& q, Rect uv, Color color,
                         const std::shared_ptr<const Texture2D>& texture) {
    UiVertex v0{q[0], {uv.x, uv.y}, color}, v1{q[1], {uv.x, uv.y + uv.height}, color},
        v2{q[2], {uv.x + uv.width, uv.y + uv.height}, color}, v3{q[3], {uv.x + uv.width, uv.y}, color};
    // The two triangles share the diagonal from bottom-left to top-right.
    AddTriangle(v0, v1, v2, texture);
    AddTriangle(v0, v2, v3, texture);
}

void UiGeometry::AddImage(const Image& image) {
    Color color = image.drawColor();
    if (color.a <= 0.0f) return;
    auto q = image.rectTransform()->ScreenCorners();
    const Sprite* sprite = image.sprite().get();
    std::shared_ptr<const Texture2D> texture = sprite ? sprite->texture : nullptr;
    Rect uv = SpriteUv(sprite);
    if (image.preserveAspect() && texture) {
        float sw = uv.width * texture->width(), sh = uv.height * texture->height();
        // Side lengths are measured between corners, so a rotated element still gets its true
        // proportions.
        float w = Vector2::Distance(q[0], q[3]), h = Vector2::Distance(q[0], q[1]);
        if (sw > 0 && sh > 0 && w > 0 && h > 0) {
            // A 2:1 sprite in a square gives fx = 1 and fy = 0.5, so it fills y from 0.25 to 0.75,
            // centred.
            float fx = std::min(1.0f, (sw / sh) / (w / h)), fy = std::min(1.0f, (w / h) / (sw / sh));
            std::array<Vector2, 4> fitted{OnQuad(q, {0.5f - fx / 2, 0.5f - fy / 2}), OnQuad(q, {0.5f - fx / 2, 0.5f + fy / 2}),
                                          OnQuad(q, {0.5f + fx / 2, 0.5f + fy / 2}), OnQuad(q, {0.5f + fx / 2, 0.5f - fy / 2})};
            q = fitted;
        }
    }
    auto poly = FillPolygon(image);
    if (poly.size() < 3) return;
    auto vertex = [&](Vector2 f) {
        // The same fraction picks both the position and the texture coordinate, so a partial fill
        // crops the picture instead of squeezing it.
        return UiVertex{OnQuad(q, f), {uv.x + f.x * uv.width, uv.y + f.y * uv.height}, color};
    };
    // A fan around the first point, which is the centre for radial fills. Four points give two
    // triangles.
    for (std::size_t i = 1; i + 1 < poly.size(); ++i) AddTriangle(vertex(poly[0]), vertex(poly[i]), vertex(poly[i + 1]), texture);
}

void UiGeometry::AddText(const Text& text) {
    if (text.text().empty()) return;
    Canvas* canvas = text.canvas();
    float scale = canvas ? canvas->scaleFactor() : 1.0f;
    TextSetting setting;
    setting.text = text.text();
    setting.color = text.drawColor();
    setting.richText = text.richText();
    // Stays unscaled because size tags are relative to it. With font size 14 and canvas scale 2,
    // plain text is 28 pixels and <size=28> is 56.
    setting.fontSize = text.fontSize();
    setting.pixelSize = text.fontSize() * scale;  // base pixel size on screen
    setting.alignment = text.alignment();
    setting.font = text.font();
    // The loop keeps the whole temporary layout result alive through its quads member.
    for (const GlyphQuad& q : LayOutText(setting, text.rectTransform()->ScreenRect()).quads)
        AddQuad(q.corners, q.uv, q.color, q.texture);
}

}  // namespace kv
