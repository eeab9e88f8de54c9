#pragma once
// Rooms and their members: creating and joining (the server checks passwords and capacity),
// leaving, the master client's rights (flags, room properties, kicks) and its hand-over, and the
// player properties. A room closes when its last player leaves.
#include "server/rooms/Lobby.h"
#include "server/rooms/ServerCore.h"

#include <memory>
#include <string>
#include <vector>

namespace kv::server {

class RoomMembership {
public:
    RoomMembership(ServerCore& core, Lobby& lobby) : core_(core), lobby_(lobby) {}

    Verdict OnCreate(Peer& p, wire::CreateRoomT& m);
    Verdict OnJoin(Peer& p, wire::JoinRoomT& m);
    Verdict OnLeave(Peer& p);
    Verdict OnSetFlags(Peer& p, wire::SetRoomFlagsT& m);
    Verdict OnSetProperties(Peer& p, wire::SetPropertiesT& m);
    Verdict OnKick(Peer& p, wire::KickT& m);
    /// The answer to a create or join from a player already in a room.
    void AnswerAlreadyInRoom(Peer& p, bool creating);

    /// Takes `p` out of its room, if it is in one (`tell`: and says so to it).
    void Leave(Peer& p, bool tell);

private:
    void Enter(Peer& p, Room& room);
    /// Answers a create or join with the reason it failed (no fault: the request was fair).
    Verdict Fail(Peer& p, bool creating, wire::Error error, const char* message);
    Verdict ReadProps(const std::vector<std::unique_ptr<wire::PropertyT>>& in, Props& out) const;
    static std::unique_ptr<wire::PlayerInfoT> Info(const Peer& p);
    static bool SamePassword(const std::string& a, const std::string& b);

    ServerCore& core_;
    Lobby& lobby_;
};

}  // namespace kv::server
