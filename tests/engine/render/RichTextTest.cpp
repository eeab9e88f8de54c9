#include "engine/render/RichText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

std::vector<uint32_t> RichCharacters(std::string_view text) {
    std::vector<uint32_t> out;
    for (const RichGlyph& g : ParseRichText(text, Color::white, true, 20)) out.push_back(g.codepoint);
    return out;
}

// Broken text draws one U+FFFD up to the byte that broke it, and what follows still draws.
TEST(RichText, BrokenBytesDrawAsOneReplacementEachAndTheRestStays) {
    EXPECT_EQ(RichCharacters("a\xE2\x82" "b"), (std::vector<uint32_t>{'a', 0xFFFD, 'b'}));
    EXPECT_EQ(RichCharacters("\x80<color=#FF0000>x</color>"), (std::vector<uint32_t>{0xFFFD, 'x'}));
    EXPECT_EQ(RichCharacters("\xC3\xA9\xF0\x9F\x98"), (std::vector<uint32_t>{0xE9, 0xFFFD}));
    EXPECT_EQ(RichCharacters("\xC0\xAF"), (std::vector<uint32_t>{0xFFFD, 0xFFFD}));  // never '/'
}

}  // namespace
}  // namespace kv
