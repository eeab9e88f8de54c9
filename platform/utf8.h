#pragma once
// Reading UTF-8 one character at a time, for everything that draws or takes text. What a broken
// sequence becomes ('?', U+FFFD, nothing) is the caller's to choose.
#include <cstddef>
#include <string_view>

namespace kv {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct Utf8Char {
    char32_t codePoint = 0;  ///< kReplacementCharacter when broken
    std::size_t length = 0;  ///< bytes taken: the whole character, or the broken bytes (at least 1)
    bool valid = false;
};

/// The character at the start of `text` (length 0 only when `text` is empty). A broken sequence
/// is a stray or missing continuation byte, an overlong form, a surrogate or past U+10FFFF; its
/// length is the bytes up to where it broke (Unicode's "maximal subpart"), so that reading goes
/// on at the byte that broke it.
constexpr Utf8Char DecodeUtf8(std::string_view text) {
    if (text.empty()) return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t cp = 0;
    // The second byte's range rules out overlong forms, surrogates and what lies past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {kReplacementCharacter, 1, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= text.size()) return {kReplacementCharacter, i, false};
        const auto next = static_cast<unsigned char>(text[i]);
        if (next < low || next > high) return {kReplacementCharacter, i, false};
        low = 0x80;
        high = 0xBF;
        cp = (cp << 6) | (next & 0x3Fu);
    }
    return {cp, length, true};
}

}  // namespace kv
