/*
 * Turns marked-up text into a flat list of glyph records in one pass from left to right. Two
 * stacks, one of colours and one of scales, hold the state that opening tags push and closing tags
 * pop. Each record copies the top of both, so the layout that reads the list needs to know nothing
 * about tags.
 */
#include "engine/render/RichText.h"

#include "platform/utf8.h"

#include <charconv>
#include <string>

namespace kv {

namespace {

// Succeeds only if the whole string is one number of zero or more: "12" passes, while "", "12px"
// and "-1" fail.
bool ParseNumber(std::string_view s, float& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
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
                    // The base alpha is multiplied in so that fading the whole text also fades its
                    // coloured runs.
                    if (ParseHtmlColor(v, c)) colors.push_back({c.r, c.g, c.b, c.a * baseColor.a});
                    else known = false;
                } else if (tag == "/color") {
                    // The bottom entry is the base colour and must stay, because back() is read
                    // for every glyph. A stray closing tag is therefore swallowed without effect.
                    if (colors.size() > 1) colors.pop_back();
                } else if (tag.starts_with("size=")) {
                    std::string_view v = tag.substr(5);
                    float n = 0;
                    bool percent = v.ends_with('%');
                    if (percent) v.remove_suffix(1);
                    // With a base size of 14, "150%" gives 1.5 and "28" gives 2.0.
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
                // Otherwise control falls through with i still at the '<', so that one character
                // is emitted and the rest of the tag follows as plain text.
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // A broken sequence draws as one U+FFFD up to the byte that broke it.
        const Utf8Char c = DecodeUtf8(text.substr(i));
        i += c.length;
        const uint32_t cp = c.codePoint;
        if (cp == '\r') continue;
        if (cp == '\n') out.push_back({RichGlyph::Kind::LineBreak, 0, colors.back(), scales.back()});
        else out.push_back({RichGlyph::Kind::Char, cp, colors.back(), scales.back()});
    }
    return out;
}

}  // namespace kv
