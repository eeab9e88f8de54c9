/*
 * Sets a text in a box in two passes over its parsed glyphs. The first gives each glyph an x
 * within its line, breaks lines, and records a width and a height per line. The second stacks the
 * lines downwards from a top edge chosen by the anchor and emits the quads. The placed entries
 * point into the parsed glyph list, so that list must not change until the second pass is done.
 */
#include "engine/render/TextLayout.h"

#include "engine/render/Font.h"
#include "engine/render/RichText.h"

#include <algorithm>
#include <cstdint>

namespace kv {

namespace {
Rect GlyphSpriteUv(const Sprite* sprite) {
    if (!sprite || !sprite->texture || sprite->rect.width <= 0 || sprite->rect.height <= 0) return {0, 0, 1, 1};
    float w = static_cast<float>(sprite->texture->width()), h = static_cast<float>(sprite->texture->height());
    return {sprite->rect.x / w, sprite->rect.y / h, sprite->rect.width / w, sprite->rect.height / h};
}

GlyphQuad Quad(float x0, float y0, float x1, float y1, Rect uv, Color color, std::shared_ptr<const Texture2D> texture) {
    return {{Vector2{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, uv, color, std::move(texture)};
}
}  // namespace

TextLines LayOutText(const TextSetting& setting, Rect box) {
    TextLines out;
    if (setting.text.empty() || setting.color.a <= 0.0f) return out;
    Font& font = Font::Of(Engine::Current(), setting.font);
    if (!font.loaded()) return out;
    const float px = setting.pixelSize;
    auto glyphs = ParseRichText(setting.text, setting.color, setting.richText, setting.fontSize);
    auto sprites = Resources::LoadAll<Sprite>("TextSprites");

    // Lines of (glyph, x), with word wrap at the box's width.
    struct Placed {
        const RichGlyph* g;
        float x;
        float width;
    };
    std::vector<std::vector<Placed>> lines(1);
    std::vector<float> widths(1, 0.0f), heights(1, 0.0f);
    auto advanceOf = [&](const RichGlyph& g) {
        // Font metrics are in units of the baked size, so s converts them to the box's units. A
        // sprite is square and advances by its full size.
        float s = px * g.scale / Font::kBakedSize;
        return g.kind == RichGlyph::Kind::Sprite ? px * g.scale : font.glyph(g.codepoint).advance * s;
    };
    // Index of the last space within the current line, with SIZE_MAX for none. It must be reset
    // whenever a line starts, since it means nothing in another line.
    std::size_t lastSpace = SIZE_MAX;
    for (const RichGlyph& g : glyphs) {
        auto& line = lines.back();
        // Done before the line-break test, so that an empty line still gets a height from its
        // break.
        heights.back() = std::max(heights.back(), px * g.scale);
        if (g.kind == RichGlyph::Kind::LineBreak) {
            lines.emplace_back();
            widths.push_back(0.0f);
            heights.push_back(px * g.scale);
            lastSpace = SIZE_MAX;
            continue;
        }
        float w = advanceOf(g);
        if (g.codepoint == ' ' && g.kind == RichGlyph::Kind::Char) lastSpace = line.size();
        line.push_back({&g, widths.back(), w});
        widths.back() += w;
        // In a box 90 wide, take "aaa bbb" with letters of 15 and a space of 10. The third b
        // reaches 100, so "bbb" moves to a new line of width 45 and the old line shrinks to 45. A
        // word with no space before it overruns the box instead.
        if (setting.wrap && widths.back() > box.width && lastSpace != SIZE_MAX && lastSpace + 1 < line.size()) {
            // Carry the word after the last space to a new line.
            std::vector<Placed> carried(line.begin() + static_cast<long>(lastSpace) + 1, line.end());
            widths.back() = line[lastSpace].x;
            // The space is dropped too, so it does not shift a centred or right-aligned line.
            line.resize(lastSpace);
            float x = 0.0f;
            for (auto& p : carried) {
                p.x = x;
                x += p.width;
            }
            // This can reallocate lines and leave the reference line dangling, so line must not be
            // used after it.
            lines.push_back(std::move(carried));
            widths.push_back(x);
            heights.push_back(px);
            lastSpace = SIZE_MAX;
        }
    }
    for (float w : widths) out.width = std::max(out.width, w);
    float lineGap = font.lineHeight() / Font::kBakedSize;
    float total = 0.0f;
    for (float h : heights) total += h * lineGap;
    int a = static_cast<int>(setting.alignment);
    // The anchors count row by row: 5 gives column 2 and row 1, which is right and middle.
    int col = a % 3, row = a / 3;  // 0 left/upper
    float top = row == 0 ? box.yMax() : row == 1 ? box.center().y + total / 2 : box.yMin() + total;
    float y = top;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        float h = heights[l];
        // Moves y to the bottom edge of this line before the baseline is derived from it.
        y -= h * lineGap;
        float baseline = y + h * font.descent() / Font::kBakedSize;
        float x0 = col == 0 ? box.xMin() : col == 1 ? box.center().x - widths[l] / 2 : box.xMax() - widths[l];
        for (const Placed& p : lines[l]) {
            const RichGlyph& g = *p.g;
            if (g.kind == RichGlyph::Kind::Sprite) {
                const Sprite* s = g.codepoint < sprites.size() ? sprites[g.codepoint].get() : nullptr;
                if (!s) continue;  // an unknown sprite keeps its space
                float size = px * g.scale;
                float bx = x0 + p.x, by = baseline - size * 0.2f;
                // White keeps the sprite's own colours, and only the alpha of the run applies. The
                // sprite starts a fifth of its size below the baseline.
                out.quads.push_back(Quad(bx, by, bx + size, by + size, GlyphSpriteUv(s), Color{1, 1, 1, g.color.a}, s->texture));
                continue;
            }
            if (g.codepoint == ' ') continue;
            const Font::Glyph& fg = font.glyph(g.codepoint);
            float s = px * g.scale / Font::kBakedSize;
            float gx = x0 + p.x;
            out.quads.push_back(Quad(gx + fg.x0 * s, baseline + fg.y0 * s, gx + fg.x1 * s, baseline + fg.y1 * s,
                                     {fg.u0, fg.v0, fg.u1 - fg.u0, fg.v1 - fg.v0}, g.color, font.atlas()));
        }
    }
    return out;
}

}  // namespace kv
