#pragma once
// The bad-word filter for room names, the local player's name label and chat: every listed word
// found in the text, in any mix of case, becomes as many stars as it has characters.
#include "platform/engine.h"

#include <string>
#include <vector>

namespace kv {

class Censor : public Component {
public:
    std::vector<std::string> CensoredWords;  ///< the "badword" list, in file order

    void Awake() override;
    /// The filtered text.
    std::string CensorText(const std::string& text) const { return checkThisText(text); }
    std::string checkThisText(std::string text) const;
    /// The list as the word file gives it: one word per line (CR LF, CR or LF).
    static std::vector<std::string> SplitLines(const std::string& text);

    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
