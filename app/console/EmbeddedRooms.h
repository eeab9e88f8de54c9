#pragma once
// Gives the game its in-process room server: the same RoomServer as kestrovan-server, on its own
// thread, bound to the settings' embedded address. The game binary and the tests call it once.
#include <string>

namespace kv {

/// `accountSecret`: the embedded account service's, so the rooms name players as their accounts
/// say; empty (accounts on another server) leaves the names as the players give them.
void InstallEmbeddedRoomServer(std::string accountSecret = {});

}  // namespace kv
