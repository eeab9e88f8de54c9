/*
 * Reads the number out of the object's name at each call, so a renamed object has its new index at
 * once.
 */
#include "game/cameras/CinematicNode.h"

#include <charconv>

namespace kv {

int CinematicNode::IndexFromName(std::string_view name) {
    std::size_t space = name.find(' ');
    if (space == std::string_view::npos) return -1;
    std::string_view second = name.substr(space + 1);
    // With no further space, find gives npos and substr keeps the rest.
    second = second.substr(0, second.find(' '));
    int value = 0;
    auto [end, error] = std::from_chars(second.data(), second.data() + second.size(), value);
    // The whole word must be digits with at most a leading minus: "12a" and the empty word between
    // two spaces both give -1.
    if (second.empty() || error != std::errc() || end != second.data() + second.size()) return -1;
    return value;
}

int CinematicNode::NodeIndex() const { return IndexFromName(gameObject()->name()); }

void CinematicNode::Inspect(Inspector& in) { in.Field("NodeIndex", NodeIndex()); }

}  // namespace kv
