/*
 * Turns colour codes into colours and back: two hex digits per channel become a float from 0 to 1
 * on the way in, and a byte becomes two digits on the way out.
 */
#include "game/customisation/HtmlColor.h"

#include <cstdio>

namespace kv {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Color> ParseHtmlColor(std::string_view code) {
    if (code.size() != 7 && code.size() != 9) return std::nullopt;
    if (code[0] != '#') return std::nullopt;
    float channels[4] = {0, 0, 0, 1};
    // Seven characters give three rounds and nine give four, so the short form keeps the preset
    // alpha of 1. "#FF8000" gives 1, 128 / 255 = 0.502 and 0.
    for (std::size_t i = 0; i * 2 + 1 < code.size(); ++i) {
        int hi = HexDigit(code[1 + i * 2]), lo = HexDigit(code[2 + i * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::string ColorToHex(Color32 c, bool alpha) {
    // Room for the nine characters of the long form and the terminating zero.
    char text[10];
    if (alpha) std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    else std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

}  // namespace kv
