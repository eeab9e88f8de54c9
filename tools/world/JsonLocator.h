#pragma once
// Where each value of a JSON text starts, by JSON pointer ("/lanes/3/next/0"), so that a check
// can name the line and column of what it found wrong. Only reads text that parses as JSON.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct TextPlace {
    int line = 1;
    int column = 1;
};

/// The line and column of a byte offset in a text.
TextPlace PlaceOf(std::string_view text, std::size_t offset);

/// Where each line of a text starts, so that finding a byte's line is a binary search.
class LineTable {
public:
    explicit LineTable(std::string_view text);
    TextPlace PlaceOf(std::size_t offset) const;

private:
    std::vector<std::size_t> starts_;
    std::size_t size_;
};

/// The offset of the first bracket that opens more than `limit` levels, outside strings; npos
/// when the text stays within it. The locator and the checks recurse per level, so a text past
/// the limit is not read further.
std::size_t FirstTooDeep(std::string_view text, int limit);

class JsonLocator {
public:
    explicit JsonLocator(std::string_view text);
    /// The place of the value at `pointer`, or of its nearest parent that has one.
    TextPlace Find(const std::string& pointer) const;
    /// Only for a text within the nesting limit (FirstTooDeep).
    static std::string Escape(std::string_view key);  ///< ~ and / as a pointer writes them

private:
    void Value(const std::string& pointer);
    void Object(const std::string& pointer);
    void Array(const std::string& pointer);
    std::string String();
    void SkipSpace();

    std::string_view text_;
    LineTable lines_;
    std::size_t pos_ = 0;
    std::map<std::string, std::size_t> starts_;
};

}  // namespace kv
