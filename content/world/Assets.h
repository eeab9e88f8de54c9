#pragma once
// The data files carried in the binary (see kestrovan_embed in CMakeLists.txt).
#include <string_view>

namespace kv::assets {
extern const std::string_view kFirstMap;  ///< assets/maps/first.json
}  // namespace kv::assets
