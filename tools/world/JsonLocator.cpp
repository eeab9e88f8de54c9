#include "tools/world/JsonLocator.h"

namespace kv {

JsonLocator::JsonLocator(std::string_view text) : text_(text) {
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

TextPlace PlaceOf(std::string_view text, std::size_t offset) {
    TextPlace place;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++place.line;
            place.column = 1;
        } else {
            ++place.column;
        }
    }
    return place;
}

TextPlace JsonLocator::Find(const std::string& pointer) const {
    std::string p = pointer;
    for (;;) {
        if (auto it = starts_.find(p); it != starts_.end()) return PlaceOf(text_, it->second);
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
