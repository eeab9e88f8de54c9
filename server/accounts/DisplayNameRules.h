#pragma once
// What a display name must be before the account service stores it: 5 to 25 characters (at most
// 32 bytes) of valid UTF-8, no control characters, no space at either end, and none of the word list's
// words in any mix of case. Whether another account holds it is the store's question.
#include <cstddef>
#include <string>
#include <vector>

namespace kv::server {

inline constexpr std::size_t kMinDisplayName = 5;   ///< characters
inline constexpr std::size_t kMaxDisplayName = 25;  ///< characters
inline constexpr std::size_t kMaxDisplayNameBytes = 32;  ///< bytes of UTF-8: what a room's nickname may hold

enum class NameVerdict { Accepted, TooShort, TooLong, BadCharacters, Profane };

/// Empty for Accepted; otherwise the message the game logs.
std::string NameVerdictMessage(NameVerdict verdict);

class DisplayNameRules {
public:
    /// `words`: the "badword" list, one word a line; blank lines are ignored.
    explicit DisplayNameRules(const std::string& words);
    NameVerdict Check(const std::string& name) const;
    std::size_t wordCount() const { return words_.size(); }

private:
    std::vector<std::string> words_;  ///< lower case
};

/// The word list the game ships (the same one its chat filter loads).
const std::string& ShippedWordList();

}  // namespace kv::server
