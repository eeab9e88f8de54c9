#pragma once
// One connection to the room server: where it is in its life, its player's name and place in a
// room, and its limits.
#include "protocol/Wire.h"
#include "server/rooms/PeerLimits.h"

#include <enet/enet.h>

#include <cstdint>
#include <map>
#include <string>

namespace kv::server {

using Props = std::map<std::string, wire::WireValue>;

/// Where a connection is in its life. MessageTable says which messages each state accepts; a
/// closing connection is read no further.
enum class ConnectionState : uint8_t { AwaitingHello, Ready, InLobby, InRoom, Closing };

struct Room;

struct Peer {
    ENetPeer* enet = nullptr;  ///< null for the fuzz target's stand-in peers
    uint32_t id = 0;
    double connectedAt = 0;    ///< server clock, seconds
    ConnectionState state = ConnectionState::AwaitingHello;
    bool admitted = false;     ///< its hello was accepted: it counts as a player, while closing too
    std::string nick;
    Room* room = nullptr;      ///< the room it is in (state InRoom)
    int actor = 0;             ///< its number in that room
    Props props;
    PeerLimits limits;
};

}  // namespace kv::server
