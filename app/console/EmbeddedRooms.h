#pragma once
// Gives the game its in-process room server: the same RoomServer as kestrovan-server, on its own
// thread, bound to the settings' embedded address. The game binary and the tests call it once.
namespace kv {

void InstallEmbeddedRoomServer();

}  // namespace kv
