/*
 * Turns marked-up UTF-8 into a flat list of glyphs, each carrying its final colour and scale.
 * ParseRichText walks the text once: a recognised tag changes the colour or scale stack or adds a
 * sprite, and other text is decoded one character at a time by NextCodepoint. Both stacks keep the
 * base value at the bottom, so back() stays valid even after surplus closing tags.
 */
#include "engine/render/RichText.h"

#include <charconv>
#include <string>

namespace kv {

namespace {

// Needs i < s.size() and advances at least one byte, so the caller's loop ends even on broken
// UTF-8. Bytes C3 A9 give extra = 1 and cp = 3, then (3 << 6) | 0x29 = 0xE9.
uint32_t NextCodepoint(std::string_view s, std::size_t& i) {
    auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra == 0) return 0xFFFD;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte isn't consumed, so it starts the next character.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

bool ParseNumber(std::string_view s, float& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole string must be a number: "12px" and negative values are refused.
    return ec == std::errc() && ptr == s.data() + s.size() && out >= 0.0f;
}

}  // namespace

std::vector<RichGlyph> ParseRichText(std::string_view text, Color baseColor, bool richText, int baseSize) {
    std::vector<RichGlyph> out;
    std::vector<Color> colors{baseColor};
    std::vector<float> scales{1.0f};
    std::size_t i = 0;
    while (i < text.size()) {
        if (richText && text[i] == '<') {
            std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag.starts_with("color=")) {
                    std::string_view v = tag.substr(6);
                    if (!v.empty() && v.front() == '"' && v.back() == '"' && v.size() >= 2) v = v.substr(1, v.size() - 2);
                    Color c;
                    // The base alpha multiplies in, so fading the whole text fades its coloured
                    // parts too.
                    if (ParseHtmlColor(v, c)) colors.push_back({c.r, c.g, c.b, c.a * baseColor.a});
                    else known = false;
                } else if (tag == "/color") {
                    if (colors.size() > 1) colors.pop_back();
                } else if (tag.starts_with("size=")) {
                    std::string_view v = tag.substr(5);
                    float n = 0;
                    bool percent = v.ends_with('%');
                    if (percent) v.remove_suffix(1);
                    // Relative to the base size, not the enclosing tag: 50% gives 0.5, and 30 at a
                    // base of 20 gives 1.5.
                    if (ParseNumber(v, n)) scales.push_back(percent ? n / 100.0f : n / std::max(baseSize, 1));
                    else known = false;
                } else if (tag == "/size") {
                    if (scales.size() > 1) scales.pop_back();
                } else if (tag.starts_with("sprite=")) {
                    float n = 0;
                    if (ParseNumber(tag.substr(7), n))
                        out.push_back({RichGlyph::Kind::Sprite, static_cast<uint32_t>(n), colors.back(), scales.back()});
                    else known = false;
                } else if (tag != "b" && tag != "/b" && tag != "i" && tag != "/i") {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // An unknown or unclosed tag also ends up here: just its '<' is emitted, and scanning goes
        // on right after it.
        uint32_t cp = NextCodepoint(text, i);
        if (cp == '\r') continue;
        if (cp == '\n') out.push_back({RichGlyph::Kind::LineBreak, 0, colors.back(), scales.back()});
        else out.push_back({RichGlyph::Kind::Char, cp, colors.back(), scales.back()});
    }
    return out;
}

}  // namespace kv
