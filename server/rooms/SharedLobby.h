#pragma once
// The lobby this server shares with others through Redis (RoomRegistry): the heartbeat that
// publishes this server's rooms, the rooms the others host, and the claim of a new room's name.
// Off (every call a no-op) when the options name no Redis.
#include "server/rooms/RoomRegistry.h"
#include "server/rooms/ServerCore.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv::server {

class SharedLobby {
public:
    explicit SharedLobby(ServerCore& core) : core_(core) {}

    /// Joins the shared lobby when the options name one (after the port is bound).
    void Start();
    void Stop();
    /// The heartbeat, when it is due: the lobby entries that changed elsewhere since the last one.
    std::vector<std::unique_ptr<wire::RoomEntryT>> Sync();
    /// A new room's name must be free on every server of the lobby.
    bool Claim(const Room& room);
    void Remove(const std::string& name);

    const std::map<std::string, RegistryRoom>& remote() const { return remote_; }
    int playersOnline() const { return remotePlayersOnline_; }
    static bool Listable(const RegistryRoom& room) { return room.isVisible && room.isOpen && room.players > 0; }
    static std::unique_ptr<wire::RoomEntryT> Entry(const RegistryRoom& r, bool removed);

private:
    RegistryRoom Registered(const Room& room) const;
    /// The address players reach this server at, as the shared lobby lists it.
    std::string PublicAddress() const;

    ServerCore& core_;
    std::unique_ptr<RoomRegistry> registry_;
    std::map<std::string, RegistryRoom> remote_;  ///< what the other servers host, by room name
    int remotePlayersOnline_ = 0;
    double nextHeartbeat_ = 0;
};

}  // namespace kv::server
