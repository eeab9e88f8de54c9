/*
 * Splits byte strings with DecodeUtf8 and compares the code point and byte count of each step with
 * a table. The helper decodes at the front of the text, checks the valid flag, and drops as many
 * bytes as the decoder says it used, until none are left. The table therefore fixes both what a
 * broken sequence reads as and where decoding resumes.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

struct Utf8Read {
    char32_t codePoint;
    std::size_t length;
    bool operator==(const Utf8Read&) const = default;
};

std::vector<Utf8Read> ReadAllUtf8(std::string_view text) {
    std::vector<Utf8Read> out;
    while (!text.empty()) {
        Utf8Char c = DecodeUtf8(text);
        // Each step has to use at least one byte, or the loop would not advance.
        EXPECT_GE(c.length, 1u);
        // The replacement code point alone does not prove damage: EF BF BD spells U+FFFD itself
        // and must read as valid.
        EXPECT_EQ(c.valid, c.codePoint != kReplacementCharacter || text.starts_with("\xEF\xBF\xBD"));
        out.push_back({c.codePoint, c.length});
        text.remove_prefix(c.length);
    }
    return out;
}

constexpr char32_t kBrokenUtf8 = kReplacementCharacter;

// Each broken sequence reads as one replacement up to the byte that broke it, and that byte is
// read again: the rest of the text survives it.
TEST(Utf8, WholeCharactersReadAndBrokenOnesStopAtTheByteThatBreaksThem) {
    // In the surrogate row A0 may not follow ED, so ED ends after one byte; A0 and 80 are then
    // strays, which makes three replacements. The cut-sequence literal is split before "A" because
    // A is a hex digit and would join the escape.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Utf8Read> read;
    } cases[] = {
        {"ascii", "Ab", {{'A', 1}, {'b', 1}}},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {{0xE9, 2}, {0x20AC, 3}, {0x1F600, 4}}},
        {"the last code point", "\xF4\x8F\xBF\xBF", {{0x10FFFF, 4}}},
        {"a stray continuation byte", "\x80x", {{kBrokenUtf8, 1}, {'x', 1}}},
        {"a cut sequence before ascii", "\xE2\x82" "A", {{kBrokenUtf8, 2}, {'A', 1}}},
        {"a cut sequence at the end", "a\xF0\x9F\x98", {{'a', 1}, {kBrokenUtf8, 3}}},
        {"an overlong two-byte form", "\xC0\x80", {{kBrokenUtf8, 1}, {kBrokenUtf8, 1}}},
        {"an overlong three-byte form", "\xE0\x80\xAF", {{kBrokenUtf8, 1}, {kBrokenUtf8, 1}, {kBrokenUtf8, 1}}},
        {"a surrogate", "\xED\xA0\x80", {{kBrokenUtf8, 1}, {kBrokenUtf8, 1}, {kBrokenUtf8, 1}}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {{kBrokenUtf8, 1}, {kBrokenUtf8, 1}, {kBrokenUtf8, 1}, {kBrokenUtf8, 1}}},
        {"bytes that never start a character", "\xF5\xFF", {{kBrokenUtf8, 1}, {kBrokenUtf8, 1}}},
        {"U+FFFD itself", "\xEF\xBF\xBD", {{0xFFFD, 3}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadAllUtf8(c.bytes), c.read) << c.what;
    // The helper's loop stops before it decodes empty text, so the zero length is checked here.
    EXPECT_EQ(DecodeUtf8("").length, 0u);
}

}  // namespace
}  // namespace kv
