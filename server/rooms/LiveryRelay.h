#pragma once
// The livery chunk message in a room: only the owner of a truck's view sends its chunks, each is
// checked (header, sizes against its picture) and counted against the buffers' budgets like a
// buffered call, kept in the room's buffer in sending order (the view's latest livery only) and
// passed on to the other players.
#include "server/rooms/Relay.h"
#include "server/rooms/ServerCore.h"

namespace kv::server {

Verdict RelayLiveryChunk(ServerCore& core, const Relay& relay, Peer& p, wire::LiveryChunkT& m);

}  // namespace kv::server
