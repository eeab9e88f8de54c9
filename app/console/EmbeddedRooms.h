#pragma once
// Gives the game its in-process room server: the same RoomServer as kestrovan-server, on its own
// thread, bound to the settings' embedded address. The game binary and the tests call it once.
#include <string>

namespace kv::server {
class HttpService;
}

namespace kv {

/// `accountSecret`: the embedded account service's, so the rooms name players as their accounts
/// say; empty (accounts on another server) leaves the names as the players give them.
/// `accounts`, when given, is the game's own account service: a ticket it no longer holds current
/// (the account renamed or unlinked since) names nobody. It must outlive every room server made.
void InstallEmbeddedRoomServer(std::string accountSecret = {}, const server::HttpService* accounts = nullptr);

}  // namespace kv
