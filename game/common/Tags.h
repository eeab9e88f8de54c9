#pragma once
// Object tags the game finds objects by.
#include <string_view>

namespace kv {

inline constexpr std::string_view kPlayerTag = "Player";              ///< the local player's truck, and only it
inline constexpr std::string_view kRemotePlayerTag = "RemotePlayer";  ///< another player's truck in a room

}  // namespace kv
