#pragma once
// The version the game and the server were built as (the project's, or the one a package build
// gives): what `--version` prints.
#include <string_view>

namespace kv {
std::string_view ProductVersion();
}  // namespace kv
