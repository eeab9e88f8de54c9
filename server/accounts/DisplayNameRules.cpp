/*
 * Decides whether a display name may be stored, and supplies the word list for that decision. The
 * constructor turns the list into lower-case words once; Check then decodes the name as UTF-8,
 * tests its length and its ends, and searches it for each word. The first failed test gives the
 * verdict, and NameVerdictMessage turns that into text.
 */
#include "server/accounts/DisplayNameRules.h"

#include <sstream>

namespace kv::server {

namespace {

// ASCII only, which never alters a byte of a multi-byte UTF-8 character.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

/// Code points of valid UTF-8 with no control characters; nullopt-like -1 otherwise.
long CountCharacters(const std::string& s) {
    long count = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the sequence length; a stray continuation byte or an
        // invalid lead gives 0.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > s.size()) return -1;
        // Keeps the lead byte's payload bits. For 0xC3 0xA9 the mask is 0x1F, leaving 3; the next
        // byte adds 0x29, so cp is 0xE9.
        uint32_t cp = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) return -1;
            cp = (cp << 6) | (next & 0x3F);
        }
        static constexpr uint32_t kMinOf[] = {0, 0, 0x80, 0x800, 0x10000};
        // Indexed by length: 0xC0 0x80 decodes to 0 in two bytes, below 0x80, and is refused.
        if (cp < kMinOf[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;  // overlong, surrogate
        // Control codes of both ranges, and the Unicode line and paragraph separators.
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) return -1;
        i += length;
        ++count;
    }
    return count;
}

}  // namespace

std::string NameVerdictMessage(NameVerdict verdict) {
    switch (verdict) {
        case NameVerdict::Accepted: return {};
        case NameVerdict::TooShort: return "The display name must have at least 5 characters";
        case NameVerdict::TooLong: return "The display name is too long (at most 25 characters)";
        case NameVerdict::BadCharacters: return "The display name has characters that are not allowed";
        case NameVerdict::Profane: return "The display name contains a word that is not allowed";
    }
    return {};
}

DisplayNameRules::DisplayNameRules(const std::string& words) {
    std::istringstream in(words);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        // Skipping empty lines matters: an empty word would be found in every name.
        if (!line.empty()) words_.push_back(Lower(line));
    }
}

NameVerdict DisplayNameRules::Check(const std::string& name) const {
    long characters = CountCharacters(name);
    if (characters < 0) return NameVerdict::BadCharacters;
    if (static_cast<std::size_t>(characters) < kMinDisplayName) return NameVerdict::TooShort;
    // Both limits count: 20 two-byte letters are few enough as characters, but at 40 bytes they
    // are too long.
    if (static_cast<std::size_t>(characters) > kMaxDisplayName || name.size() > kMaxDisplayNameBytes)
        return NameVerdict::TooLong;
    // front() and back() need a non-empty name, which the minimum length above ensures.
    if (name.front() == ' ' || name.back() == ' ') return NameVerdict::BadCharacters;
    // Words match anywhere, also inside a longer word, so a listed "cat" refuses "Concat".
    std::string lower = Lower(name);
    for (const auto& word : words_)
        if (lower.find(word) != std::string::npos) return NameVerdict::Profane;
    return NameVerdict::Accepted;
}

}  // namespace kv::server

namespace kv::assets {
extern const std::string_view kServerBadWords;  // assets/words/badword.txt
}

namespace kv::server {

const std::string& ShippedWordList() {
    // Copied on the first call and kept for the life of the process, so the reference stays valid.
    static const std::string words(assets::kServerBadWords);
    return words;
}

}  // namespace kv::server
