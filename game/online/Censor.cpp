/*
 * Loads a word list once in Awake and stars out its words in any text passed to checkThisText.
 * Without the list, CensoredWords stays empty and text comes back unchanged.
 */
#include "game/online/Censor.h"

#include "game/online/TextInput.h"

#include <regex>

namespace kv {

namespace {
std::string Lower(std::string s) {
    // Only A to Z are changed; other bytes, including those of accented letters, stay as they are.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}
}  // namespace

std::vector<std::string> Censor::SplitLines(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(current);
            current.clear();
            // Skips the LF of a CR LF pair, so "a\r\nb" gives two lines and no blank one between.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current += c;
        }
    }
    // Text ending in a line break therefore adds an empty last entry, which checkThisText passes
    // over.
    out.push_back(current);
    return out;
}

void Censor::Awake() {
    auto asset = Resources::Load<TextAsset>("badword");
    if (!asset) {
        Log::Warning("[Censor] No \"badword\" word list; text passes unfiltered");
        return;
    }
    CensoredWords = SplitLines(asset->text);
}

std::string Censor::checkThisText(std::string text) const {
    for (const auto& word : CensoredWords) {
        if (word.empty()) continue;  // a blank line would match everywhere
        // A plain search first, so a pattern is built only for words that occur.
        if (Lower(text).find(word) == std::string::npos) continue;
        try {
            std::regex pattern(word, std::regex::icase);
            text = std::regex_replace(text, pattern, std::string(CharacterCount(word), '*'));  // a star per letter
        } catch (const std::regex_error&) {
            Log::Warning("[Censor] \"{}\" is not a valid pattern; skipped", word);
        }
    }
    return text;
}

void Censor::Inspect(Inspector& inspector) {
    inspector.Field("words", static_cast<int>(CensoredWords.size()));
}

}  // namespace kv
