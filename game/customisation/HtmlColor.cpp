/*
 * Offers colour parsing as an optional, and formats colours as upper-case hex: 255, 128, 0 gives
 * "#FF8000".
 */
#include "game/customisation/HtmlColor.h"

#include <cstdio>

namespace kv {

std::optional<Color> ParseHtmlColor(std::string_view code) {
    Color color;
    if (!ParseHtmlColor(code, color)) return std::nullopt;
    return color;
}

std::string ColorToHex(Color32 c, bool alpha) {
    // Room for '#', eight digits and the terminating null.
    char text[10];
    if (alpha) std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    else std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

}  // namespace kv
