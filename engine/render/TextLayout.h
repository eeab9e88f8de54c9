#pragma once
// Text set in a rectangle: rich-text runs, word wrap at the rectangle's width, the anchor's
// alignment, glyph quads from the face's atlas (and the text sprites). The interface lays its
// texts out in screen pixels, world texts in their own units; both draw the quads as they are.
#include "platform/rendering.h"
#include "platform/ui.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace kv {

struct GlyphQuad {
    std::array<Vector2, 4> corners;  ///< bottom-left, top-left, top-right, bottom-right
    Rect uv;
    Color color;
    std::shared_ptr<const Texture2D> texture;
};

struct TextSetting {
    std::string_view text;
    Color color = Color::white;
    bool richText = true;
    int fontSize = 14;       ///< the Text's own size: what <size=N> is relative to
    float pixelSize = 14.0f; ///< the line height in the box's units
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::string_view font;   ///< the face's name; empty: the default
    bool wrap = true;        ///< break lines at the box's width
};

struct TextLines {
    std::vector<GlyphQuad> quads;
    float width = 0.0f;  ///< of the widest line, in the box's units
};

/// Lays the text out in `box` (y up). Nothing when the face has no atlas.
TextLines LayOutText(const TextSetting& setting, Rect box);

}  // namespace kv
