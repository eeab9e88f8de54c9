/*
 * Finds the byte offset where each value of a JSON text starts and turns offsets into lines and
 * columns. The constructor walks the text once: Value notes a start and passes objects and arrays
 * on, and these call Value again with a longer pointer, all moving the shared cursor pos_. Find
 * afterwards only looks up the finished map. The walk reports no errors, so the text must already
 * have parsed and be within the nesting limit.
 */
#include "tools/world/JsonLocator.h"

#include <algorithm>

namespace kv {

LineTable::LineTable(std::string_view text) : starts_{0}, size_(text.size()) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts_.push_back(i + 1);
}

TextPlace LineTable::PlaceOf(std::size_t offset) const {
    offset = std::min(offset, size_);
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const auto line = static_cast<std::size_t>(after - starts_.begin());  // 1-based: after is past the line's start
    return {static_cast<int>(line), static_cast<int>(offset - starts_[line - 1]) + 1};
}

std::size_t FirstTooDeep(std::string_view text, int limit) {
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Skips the escaped character, so that \" does not end the string and expose brackets
            // inside it.
            if (c == '\\') ++i;
            else if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return i;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return std::string_view::npos;
}

JsonLocator::JsonLocator(std::string_view text) : text_(text), lines_(text) {
    SkipSpace();
    if (pos_ < text_.size()) Value("");
}

std::string JsonLocator::Escape(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// Only the text before the offset is scanned, since later lines cannot change the answer.
TextPlace PlaceOf(std::string_view text, std::size_t offset) { return LineTable(text.substr(0, offset)).PlaceOf(offset); }

TextPlace JsonLocator::Find(const std::string& pointer) const {
    std::string p = pointer;
    for (;;) {
        if (auto it = starts_.find(p); it != starts_.end()) return lines_.PlaceOf(it->second);
        auto slash = p.rfind('/');
        if (slash == std::string::npos) return {};
        p = p.substr(0, slash);
    }
}

void JsonLocator::SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t'))
        ++pos_;
}

std::string JsonLocator::String() {
    std::string out;
    ++pos_;  // the opening quote
    while (pos_ < text_.size() && text_[pos_] != '"') {
        if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) {
            out += text_[pos_ + 1];  // keys with escapes are rare; the raw letter is enough to locate them
            pos_ += 2;
            continue;
        }
        out += text_[pos_++];
    }
    ++pos_;  // the closing quote
    return out;
}

void JsonLocator::Value(const std::string& pointer) {
    SkipSpace();
    if (pos_ >= text_.size()) return;
    // Noted before descending, while pos_ is still on the value's first character.
    starts_.emplace(pointer, pos_);
    switch (text_[pos_]) {
        case '{': Object(pointer); break;
        case '[': Array(pointer); break;
        case '"': String(); break;
        default:
            while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '}' && text_[pos_] != ']' &&
                   text_[pos_] != ' ' && text_[pos_] != '\n' && text_[pos_] != '\r' && text_[pos_] != '\t')
                ++pos_;
    }
}

void JsonLocator::Object(const std::string& pointer) {
    ++pos_;
    for (;;) {
        SkipSpace();
        if (pos_ >= text_.size() || text_[pos_] == '}') break;
        if (text_[pos_] == ',') {
            ++pos_;
            continue;
        }
        std::string key = String();
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == ':') ++pos_;
        // The key is escaped as the checks escape it, so both sides build the same pointer.
        Value(pointer + "/" + Escape(key));
    }
    ++pos_;
}

void JsonLocator::Array(const std::string& pointer) {
    ++pos_;
    int index = 0;
    for (;;) {
        SkipSpace();
        if (pos_ >= text_.size() || text_[pos_] == ']') break;
        if (text_[pos_] == ',') {
            ++pos_;
            continue;
        }
        Value(pointer + "/" + std::to_string(index++));
    }
    ++pos_;
}

}  // namespace kv
