/*
 * Builds the triangles of the enabled world texts for one camera. Build selects the texts on the
 * camera's layers, sorts them and packs their glyphs into batches by texture. Glyphs lays a single
 * text out on a flat box in metres and carries the corners into the world. The result depends on
 * the camera's position and possibly its rotation, so Build must run again for each camera and
 * after each move.
 */
#include "engine/render/WorldTextGeometry.h"

#include "engine/render/TextLayout.h"
#include "platform/ui.h"

#include <algorithm>

namespace kv {

namespace {
// The layer is a bit index: layer 5 is drawn if bit 5 of the mask is set.
bool InMask(const Camera& camera, const GameObject* go) { return (camera.cullingMask >> go->layer()) & 1; }
}  // namespace

std::vector<WorldGlyph> WorldTextGeometry::Glyphs(const WorldText& world, const Camera& camera) {
    const Text* text = world.text();
    if (!text || !text->enabled() || text->text().empty() || world.metresPerUnit <= 0.0f) return {};
    Vector3 eye = camera.transform()->position();
    // Measured in a straight line from the eye to the object's origin, not as depth along the
    // view.
    float distance = Vector3::Distance(eye, world.transform()->position());
    if (distance > camera.farClipPlane) return {};
    float fade = world.AlphaAt(distance);
    Color color = text->drawColor();
    // Must happen before the layout, which copies the alpha into every glyph, including coloured
    // runs and sprites.
    color.a *= fade;
    if (color.a <= 0.0f) return {};

    // Laid out in metres on the box, then carried into the world.
    Rect box{-world.size.x * 0.5f, -world.size.y * 0.5f, world.size.x, world.size.y};
    TextSetting setting;
    setting.text = text->text();
    setting.color = color;
    setting.richText = text->richText();
    setting.fontSize = text->fontSize();
    // Font size 20 at 0.01 metres per unit gives glyphs of 0.2 metres.
    setting.pixelSize = static_cast<float>(text->fontSize()) * world.metresPerUnit;
    setting.alignment = text->alignment();
    setting.font = text->font();
    // Shrinking needs the unwrapped width, which wrapping would hide.
    setting.wrap = !world.shrinkToFit;
    TextLines lines = LayOutText(setting, box);
    if (world.shrinkToFit && lines.width > box.width && lines.width > 0.0f) {
        // Widths grow in proportion to the pixel size, so one correction is enough: 3 metres in a
        // box of 2 gives a factor of 2/3. Only the width is fitted, not the height.
        setting.pixelSize *= box.width / lines.width;
        lines = LayOutText(setting, box);
    }
    const Matrix4x4 toWorld = world.BoxToWorldFor(camera);
    std::vector<WorldGlyph> out;
    out.reserve(lines.quads.size());
    for (const GlyphQuad& q : lines.quads) {
        // Must follow the corner order of GlyphQuad, since both are indexed by k.
        const Vector2 uv[4] = {{q.uv.x, q.uv.y}, {q.uv.x, q.uv.y + q.uv.height}, {q.uv.x + q.uv.width, q.uv.y + q.uv.height},
                               {q.uv.x + q.uv.width, q.uv.y}};
        WorldGlyph g;
        g.texture = q.texture;
        for (int k = 0; k < 4; ++k)
            g.corners[static_cast<std::size_t>(k)] = {
                toWorld.MultiplyPoint3x4({q.corners[static_cast<std::size_t>(k)].x, q.corners[static_cast<std::size_t>(k)].y, 0.0f}),
                uv[k], q.color};
        out.push_back(std::move(g));
    }
    return out;
}

void WorldTextGeometry::Build(const Camera& camera) {
    vertices_.clear();
    batches_.clear();
    drawn_.clear();
    Vector3 eye = camera.transform()->position();
    // Squared distances sort the same way and save the root.
    std::vector<std::pair<float, const WorldText*>> texts;
    for (WorldText* t : WorldText::AllEnabled())
        if (t->isActiveAndEnabled() && InMask(camera, t->gameObject()))
            texts.emplace_back((t->transform()->position() - eye).sqrMagnitude(), t);
    // Far to near: blended glyphs over what lies behind them.
    std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [d, t] : texts) {
        auto glyphs = Glyphs(*t, camera);
        if (glyphs.empty()) continue;
        // Records only texts that produced glyphs, not those that are faded out, empty or too far
        // away.
        drawn_.push_back(t);
        for (const WorldGlyph& g : glyphs) {
            // Neighbouring texts with the same texture share a batch, which keeps the far-to-near
            // order intact.
            if (batches_.empty() || batches_.back().texture != g.texture)
                batches_.push_back({g.texture, vertices_.size(), 0});
            for (int k : {0, 1, 2, 0, 2, 3}) vertices_.push_back(g.corners[static_cast<std::size_t>(k)]);
            batches_.back().count += 6;
        }
    }
}

}  // namespace kv
