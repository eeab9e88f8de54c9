#pragma once
// The lobby and its room list: who is in the lobby, the list a newcomer gets, the changes the
// others are told once a service round is over, and the counts every list carries. The rooms of
// other servers come from the shared lobby.
#include "server/rooms/ServerCore.h"
#include "server/rooms/SharedLobby.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kv::server {

class Lobby {
public:
    explicit Lobby(ServerCore& core) : core_(core), shared_(core) {}

    SharedLobby& shared() { return shared_; }

    Verdict OnJoin(Peer& p);
    Verdict OnLeave(Peer& p);
    /// The lobby hears about `room` (listed, changed or gone) at the end of the round.
    void MarkChanged(const std::string& room) { changed_.insert(room); }
    /// Tells the lobby what changed in this round.
    void Flush();
    /// The shared lobby's heartbeat, and what it changed told to the lobby.
    void SyncShared();
    void FillCounts(wire::RoomListT& list) const;

private:
    std::unique_ptr<wire::RoomEntryT> Entry(const Room& room, bool removed) const;
    std::vector<Peer*> Members() const;
    /// Sends `entries` to `to`, split so that every packet stays well under the client's limit.
    void SendRoomList(const std::vector<Peer*>& to, std::vector<std::unique_ptr<wire::RoomEntryT>> entries);
    void SendFullList(Peer& p);

    ServerCore& core_;
    SharedLobby shared_;
    std::set<std::string> changed_;  ///< rooms whose lobby entry changed this round
};

}  // namespace kv::server
