#pragma once
// Every message a client may send: the channel it comes on, what each connection state does with
// it, and the handler that takes it. Admit() is the one check before a handler runs; Receive()
// reads a packet through the rate limit, the decoder, Admit() and the handler.
#include "server/rooms/Connections.h"
#include "server/rooms/LiveryRelay.h"
#include "server/rooms/Lobby.h"
#include "server/rooms/Relay.h"
#include "server/rooms/RoomMembership.h"
#include "server/rooms/ServerCore.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kv::server {

/// What a connection's state does with a message.
enum class Outcome : uint8_t {
    Handle,         ///< its handler takes it
    Ignore,         ///< nothing to do (a lobby joined twice, a room left when in none)
    Fault,          ///< refused, and counted against the sender
    AlreadyInRoom,  ///< answered "already in a room" (a create or join from inside one)
};

struct StateRule {
    Outcome outcome = Outcome::Handle;
    const char* why = "";  ///< a fault's reason
};

/// The parts a handler may reach.
struct ServerParts {
    ServerCore& core;
    Connections& connections;
    Lobby& lobby;
    RoomMembership& rooms;
    Relay& relay;
};

struct MessageRule {
    wire::Body kind;
    bool stream = false;  ///< comes on the stream channel (everything else: the reliable one)
    /// By state: awaiting hello, ready, in lobby, in room. A closing connection is read no further.
    std::array<StateRule, 4> in;
    Verdict (*handle)(ServerParts&, Peer&, wire::BodyUnion&) = nullptr;
};

struct Admission {
    Outcome outcome = Outcome::Handle;
    std::string why;
    const MessageRule* rule = nullptr;  ///< set when it is handled
};

/// What the server does with a message of `kind` from a connection in `state` (not closing) that
/// came on the stream channel or not: the one check before any handler runs.
Admission Admit(ConnectionState state, wire::Body kind, bool streamChannel);

/// Reads one packet from `p`: its rate, its bytes, its admission, then its handler.
void Receive(ServerParts& parts, Peer& p, const uint8_t* data, std::size_t size, uint8_t channel);

}  // namespace kv::server
