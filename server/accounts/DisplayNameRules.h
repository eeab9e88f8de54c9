#pragma once
// What a display name must be before the account service stores it (or a room admits a guest
// under it): 5 to 25 characters (at most 32 bytes) of valid UTF-8, no control, invisible or
// direction characters, no markup, no space at either end and no doubled space, no combining mark
// stacked on a Latin, Greek or Cyrillic letter, and none of the word list's words, however it is
// spelt (case, full-width or look-alike letters, digits for letters). Whether another account
// holds it is the store's question, asked with LookAlikeKeys: two names that look alike share one
// of their keys, in the same place.
#include "server/storage/ServerStorage.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kv::server {

inline constexpr std::size_t kMinDisplayName = 5;   ///< characters
/// A guest's name is the one its own game's account service gave it (five or more there); a
/// shorter one from a bot or a test client borrows nobody's name, so only an empty one is refused.
inline constexpr std::size_t kMinGuestName = 1;
inline constexpr std::size_t kMaxDisplayName = 25;  ///< characters
inline constexpr std::size_t kMaxDisplayNameBytes = 32;  ///< bytes of UTF-8: what a room's nickname may hold

enum class NameVerdict { Accepted, TooShort, TooLong, BadCharacters, Profane };

/// Empty for Accepted; otherwise the message the game logs.
std::string NameVerdictMessage(NameVerdict verdict);

/// The forms a name is compared in, each NFKC first: the Unicode confusable skeleton (twice, folded
/// after each pass), so "ÜBER Fahrer" and "über fahrer" meet, as do a Latin and a Greek capital B;
/// the same after taking the first skeleton in capitals (a Cyrillic small г is an r before it
/// becomes R); and the same of the text in capitals (a Cyrillic small в is a B only as a capital,
/// and a capital I, which the skeleton reads as an l, meets the small i of "ivan" this way).
/// All empty for text that is not valid UTF-8. The account stores keep each in a column of its
/// own, unique: that is the rule NamesLookAlike applies.
NameKeys LookAlikeKeys(const std::string& name);

/// Whether one name would pass for the other: the same text, or one of LookAlikeKeys the same in
/// the same place. False when either is not valid UTF-8 and they differ.
bool NamesLookAlike(const std::string& a, const std::string& b);

class DisplayNameRules {
public:
    /// `words`: the "badword" list, one word a line; blank lines are ignored.
    explicit DisplayNameRules(const std::string& words);
    NameVerdict Check(const std::string& name, std::size_t minCharacters = kMinDisplayName) const;
    std::size_t wordCount() const { return words_.size(); }

private:
    std::vector<std::string> words_;  ///< as word keys (see WordKey in the source)
};

/// The word list the game ships (the same one its chat filter loads).
const std::string& ShippedWordList();

/// The same rules for a guest's name (at least kMinGuestName characters), with the shipped word
/// list: what a room server admitting players without a ticket checks the hello's name with.
NameVerdict CheckGuestName(const std::string& name);

}  // namespace kv::server
