/*
 * Judges whether a name may be used and builds the keys by which names are compared. Check counts
 * the characters, then looks at each one, then searches the name's word key for listed words; the
 * count comes first because it refuses malformed UTF-8 before the text reaches ICU. Look-alike
 * keys and word keys share the same normalising and skeleton steps, but digits become letters in
 * word keys alone. The spoof checker and the guest rules are built on first use and shared
 * afterwards.
 */
#include "server/accounts/DisplayNameRules.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>

#include <array>
#include <memory>
#include <sstream>
#include <utility>

namespace kv::server {

namespace {

/// Code points of valid UTF-8 with no control characters; nullopt-like -1 otherwise.
long CountCharacters(const std::string& s) {
    long count = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte such as 0x80 fits no pattern, gets 0 and is refused.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > s.size()) return -1;
        // The shifted mask keeps the lead byte's payload: for two bytes 0x7F >> 2 is 0x1F, so 0xC3
        // 0xBC gives 3, then (3 << 6) | 0x3C = 0xFC.
        uint32_t cp = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) return -1;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Indexed by length: the smallest code point that needs that many bytes. 0xC0 0xAF decodes
        // to 0x2F, below 0x80, and is refused.
        static constexpr uint32_t kMinOf[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMinOf[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;  // overlong, surrogate
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) return -1;
        i += length;
        ++count;
    }
    return count;
}

struct SpoofCheckerClose {
    void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

// Opened once: loading the confusables table is the slow part, and a skeleton only reads it.
const USpoofChecker* SpoofChecker() {
    // A function-local static, so threads that arrive together still open it once.
    static const std::unique_ptr<USpoofChecker, SpoofCheckerClose> checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<USpoofChecker, SpoofCheckerClose>(uspoof_open(&status));
    }();
    return checker.get();
}

icu::UnicodeString Compatible(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this instance; it must not be deleted.
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    icu::UnicodeString in = icu::UnicodeString::fromUTF8(text);
    if (U_FAILURE(status)) return in;
    icu::UnicodeString out = nfkc->normalize(in, status);
    return U_FAILURE(status) ? in : out;
}

std::string Utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString OneSkeleton(const icu::UnicodeString& text) {
    const USpoofChecker* checker = SpoofChecker();
    // With no checker, or on an ICU error, the text passes through unchanged, so callers still get
    // a key, though one that joins fewer look-alikes.
    if (!checker) return text;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString skeleton;
    uspoof_getSkeletonUnicodeString(checker, 0, text, skeleton, &status);
    return U_FAILURE(status) ? text : skeleton;
}

// Skeletons map capitals and small letters apart (a Greek capital beta is a B, a small one is
// not a b), so the text passes twice: as written, then folded.
icu::UnicodeString Skeleton(const icu::UnicodeString& text) {
    icu::UnicodeString once = OneSkeleton(text);
    once.foldCase();
    icu::UnicodeString twice = OneSkeleton(once);
    return twice.foldCase();
}

// The word list's comparison form: digits and signs that stand for letters become those letters
// before the skeleton, so "4nj1ng" and "anjing" meet.
std::string WordKey(const std::string& text) {
    // Normalised before the table is applied, so a full-width 4 is already the plain digit and
    // becomes an a as well. Listed words take the same path, which keeps both sides comparable.
    icu::UnicodeString folded = Compatible(text);
    folded.foldCase();
    static constexpr std::pair<char16_t, char16_t> kForLetters[] = {
        {u'0', u'o'}, {u'1', u'i'}, {u'3', u'e'}, {u'4', u'a'}, {u'5', u's'}, {u'7', u't'},
        {u'8', u'b'}, {u'@', u'a'}, {u'$', u's'}, {u'!', u'i'}, {u'|', u'l'}};
    for (const auto& [digit, letter] : kForLetters) folded.findAndReplace(icu::UnicodeString(digit), icu::UnicodeString(letter));
    return Utf8(Skeleton(folded));
}

// Unassigned is judged by the Unicode data of the ICU in use, so characters newer than that data
// are refused.
bool Invisible(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL) ||
           u_charType(c) == U_FORMAT_CHAR || u_charType(c) == U_PRIVATE_USE_CHAR || u_charType(c) == U_UNASSIGNED;
}

// Other scripts pass because many spell ordinary words with combining marks, as Thai and
// Devanagari do.
bool LooksLikeLetterWithMark(UChar32 base) {
    UErrorCode status = U_ZERO_ERROR;
    UScriptCode script = uscript_getScript(base, &status);
    return U_SUCCESS(status) && (script == USCRIPT_LATIN || script == USCRIPT_GREEK || script == USCRIPT_CYRILLIC);
}

bool CharactersAllowed(const std::string& name) {
    icu::UnicodeString raw = icu::UnicodeString::fromUTF8(name);
    // Steps by code point, so a character stored as two UTF-16 units is judged whole and not as
    // two surrogates.
    for (int32_t i = 0; i < raw.length(); i = raw.moveIndex32(i, 1))
        if (Invisible(raw.char32At(i))) return false;
    // Looked at in the compatible form, where a full-width bracket or space is the plain one.
    icu::UnicodeString text = Compatible(name);
    // An e with a combining acute composes to one letter and passes; an x with one has no composed
    // form, so the mark remains and the name is refused.
    UChar32 previous = 0, base = 0;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        UChar32 c = text.char32At(i);
        if (c == u'<' || c == u'>') return false;  // rich-text markup
        if (c == u' ' && previous == u' ') return false;
        int8_t type = u_charType(c);
        // A mark left after composition has no letter of its own here: it only disguises one.
        if ((type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK) && LooksLikeLetterWithMark(base)) return false;
        // The base stays put across a run of marks, so a second mark is still judged against the
        // letter beneath.
        if (type != U_NON_SPACING_MARK && type != U_ENCLOSING_MARK) base = c;
        previous = c;
    }
    // The length test must come first: the other two read a character that empty text does not
    // have.
    return text.length() > 0 && text.char32At(0) != u' ' && text.char32At(text.length() - 1) != u' ';
}

}  // namespace

NameKeys LookAlikeKeys(const std::string& name) {
    if (CountCharacters(name) < 0) return {};
    icu::UnicodeString text = Compatible(name);
    icu::UnicodeString skeletonUpper = OneSkeleton(text);
    skeletonUpper.toUpper();
    icu::UnicodeString upper = text;
    upper.toUpper();
    // The order is part of the contract: keys are compared place by place, so swapping two would
    // stop new keys from matching stored ones.
    return {Utf8(Skeleton(text)), Utf8(Skeleton(skeletonUpper)), Utf8(Skeleton(upper))};
}

bool NamesLookAlike(const std::string& a, const std::string& b) {
    if (a == b) return true;
    auto ka = LookAlikeKeys(a), kb = LookAlikeKeys(b);
    // Empty keys are skipped, otherwise two different malformed names would match on their empty
    // keys.
    for (std::size_t i = 0; i < ka.size(); ++i)
        if (!ka[i].empty() && ka[i] == kb[i]) return true;
    return false;
}

// The 5 and 25 are written out here, so a change to kMinDisplayName or kMaxDisplayName must be
// repeated in these texts.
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
        // Kept as a key, so Check builds only the name's key on each call.
        if (!line.empty()) words_.push_back(WordKey(line));
    }
}

NameVerdict DisplayNameRules::Check(const std::string& name, std::size_t minCharacters) const {
    long characters = CountCharacters(name);
    if (characters < 0) return NameVerdict::BadCharacters;
    if (static_cast<std::size_t>(characters) < minCharacters) return NameVerdict::TooShort;
    // Both limits count: eleven three-byte characters are well under 25 but take 33 bytes, so they
    // are too long.
    if (static_cast<std::size_t>(characters) > kMaxDisplayName || name.size() > kMaxDisplayNameBytes)
        return NameVerdict::TooLong;
    if (!CharactersAllowed(name)) return NameVerdict::BadCharacters;
    std::string key = WordKey(name);
    // A plain substring search, so a listed word inside a longer one counts too. Empty keys are
    // skipped because an empty string is found in every name.
    for (const auto& word : words_)
        if (!word.empty() && key.find(word) != std::string::npos) return NameVerdict::Profane;
    return NameVerdict::Accepted;
}

}  // namespace kv::server

namespace kv::assets {
extern const std::string_view kServerBadWords;  // assets/words/badword.txt
}

namespace kv::server {

const std::string& ShippedWordList() {
    static const std::string words(assets::kServerBadWords);
    return words;
}

}  // namespace kv::server

namespace kv::server {

NameVerdict CheckGuestName(const std::string& name) {
    // Built once because each listed word costs two skeleton passes; Check is const, so later
    // calls can share it.
    static const DisplayNameRules rules(ShippedWordList());
    return rules.Check(name, kMinGuestName);
}

}  // namespace kv::server
