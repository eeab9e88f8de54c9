#pragma once
// The connections' life: a new connection awaits its hello, the hello admits it under the name its
// session ticket signs (or its own, without accounts or as a guest), faults are counted against
// it, and it ends by its own goodbye, a refusal, too many faults or a hello that never came.
#include "server/rooms/Lobby.h"
#include "server/rooms/RoomMembership.h"
#include "server/rooms/ServerCore.h"

#include <string>

namespace kv::server {

class Connections {
public:
    Connections(ServerCore& core, Lobby& lobby, RoomMembership& rooms) : core_(core), lobby_(lobby), rooms_(rooms) {}

    /// A new connection; `key` stands in for the ENet peer of the fuzz target's peers (`e` null).
    Peer& OnConnect(ENetPeer* e, ENetPeer* key = nullptr);
    void OnDisconnect(ENetPeer* e);
    Verdict OnHello(Peer& p, wire::HelloT& m);

    /// Counts a refused message against `p`; at the options' limit the connection ends.
    void Fault(Peer& p, const std::string& why);
    /// Says why, takes `p` out of its room and ends the connection once what is queued has left.
    void Disconnect(Peer& p, wire::Refusal reason);
    /// Ends the connections that never said hello, and forgets those ENet let go of.
    void Sweep();

private:
    bool SignedInName(const Peer& p, const std::string& token, std::string& nick, bool& guest);
    bool GuestNameAllowed(const Peer& p, const std::string& nick);
    void MakeRoomFor(Peer& fresh);
    void Drop(Peer& p);

    ServerCore& core_;
    Lobby& lobby_;
    RoomMembership& rooms_;
    double lastSweep_ = 0;
};

}  // namespace kv::server
