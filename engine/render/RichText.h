#pragma once
// The rich-text subset the game writes: <color=#RRGGBB> and #RRGGBBAA, <size=N%> (or N pixels),
// <sprite=N>, line breaks; <b> and <i> are accepted and drawn plain. A tag it does not know is
// shown as written.
#include "platform/math.h"

#include <string_view>
#include <vector>

namespace kv {

struct RichGlyph {
    enum class Kind { Char, Sprite, LineBreak };
    Kind kind = Kind::Char;
    uint32_t codepoint = 0;  ///< the character, or the sprite's index
    Color color;
    float scale = 1.0f;      ///< of the base font size
};

/// Splits UTF-8 text into characters with their colour and size. Without rich text, tags stay text.
std::vector<RichGlyph> ParseRichText(std::string_view text, Color baseColor, bool richText, int baseSize);

}  // namespace kv
