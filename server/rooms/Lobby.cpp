/*
 * Moves connections in and out of the lobby and tells those inside about the rooms. Joining sends
 * the answer and then the full list; later changes arrive through Flush for this server's rooms
 * and through SyncShared for the other servers'. Being in the lobby is just the peer's connection
 * state, so there is no member list to keep in step.
 */
#include "server/rooms/Lobby.h"

#include "server/rooms/WireFields.h"

namespace kv::server {

using namespace kv::wire;

Verdict Lobby::OnJoin(Peer& p) {
    p.state = ConnectionState::InLobby;
    core_.Send(p, LobbyJoinedT{});
    SendFullList(p);
    return {};
}

Verdict Lobby::OnLeave(Peer& p) {
    p.state = ConnectionState::Ready;
    core_.Send(p, LobbyLeftT{});
    return {};
}

std::unique_ptr<RoomEntryT> Lobby::Entry(const Room& room, bool removed) const {
    auto e = std::make_unique<RoomEntryT>();
    e->name = room.name;
    e->removed = removed;
    // A removed entry reports no players and carries no properties, even when the room itself
    // still exists.
    e->players = removed ? 0 : static_cast<uint8_t>(room.players.size());
    e->max_players = room.maxPlayers;
    e->is_open = room.isOpen;
    e->is_visible = room.isVisible;
    e->is_protected = !room.password.empty();
    if (!removed)
        for (auto& [k, v] : room.props)
            if (room.lobbyKeys.count(k)) e->props.push_back(MakeProperty(k, v));
    return e;
}

void Lobby::FillCounts(RoomListT& list) const {
    std::size_t players = 0, inRooms = 0;
    for (auto& [e, p] : core_.peers) {
        if (p->admitted) ++players;
        if (p->room) ++inRooms;
    }
    // Local and remote figures are added up: 4 peers in rooms here and remote rooms of 3 and 5
    // players give 12 players in rooms.
    std::size_t remoteInRooms = 0;
    for (auto& [name, r] : shared_.remote()) remoteInRooms += static_cast<std::size_t>(r.players);
    list.players_online = static_cast<int>(players) + shared_.playersOnline();
    list.room_count = static_cast<int>(core_.rooms.size() + shared_.remote().size());
    list.players_in_rooms = static_cast<int>(inRooms + remoteInRooms);
}

void Lobby::SendRoomList(const std::vector<Peer*>& to, std::vector<std::unique_ptr<RoomEntryT>> entries) {
    constexpr std::size_t kPerPacket = 100;
    std::size_t i = 0;
    // Runs at least once, so an empty list still sends one packet with the counts. 250 entries go
    // out as 100, 100 and 50, each packet encoded once for all its receivers.
    do {
        RoomListT list;
        FillCounts(list);
        for (std::size_t n = 0; n < kPerPacket && i < entries.size(); ++n) list.rooms.push_back(std::move(entries[i++]));
        auto bytes = Encode(std::move(list));
        for (Peer* p : to) core_.SendPacket(*p, bytes);
    } while (i < entries.size());
}

void Lobby::SendFullList(Peer& p) {
    std::vector<std::unique_ptr<RoomEntryT>> entries;
    for (auto& [name, room] : core_.rooms)
        if (room->Listable()) {
            entries.push_back(Entry(*room, false));
            room->listed = true;
        }
    for (auto& [name, r] : shared_.remote())
        if (SharedLobby::Listable(r)) entries.push_back(SharedLobby::Entry(r, false));
    SendRoomList({&p}, std::move(entries));
}

std::vector<Peer*> Lobby::Members() const {
    std::vector<Peer*> lobby;
    for (auto& [e, p] : core_.peers)
        if (p->state == ConnectionState::InLobby) lobby.push_back(p.get());
    return lobby;
}

void Lobby::Flush() {
    if (changed_.empty()) return;
    std::vector<Peer*> lobby = Members();
    std::vector<std::unique_ptr<RoomEntryT>> entries;
    // The names form a set, so a room that changed several times in a round gets one entry,
    // showing its state now.
    for (auto& name : changed_) {
        auto it = core_.rooms.find(name);
        if (it != core_.rooms.end() && it->second->Listable()) {
            entries.push_back(Entry(*it->second, false));
            it->second->listed = true;
        } else {
            // A room that no longer exists has only its name left, so a blank one stands in for
            // it. One that exists but may not be listed is also sent as removed.
            Room gone;
            gone.name = name;
            entries.push_back(Entry(it != core_.rooms.end() ? *it->second : gone, true));
            if (it != core_.rooms.end()) it->second->listed = false;
        }
    }
    // Cleared even when nobody is in the lobby: whoever joins later gets the full list anyway.
    changed_.clear();
    if (!lobby.empty()) SendRoomList(lobby, std::move(entries));
}

void Lobby::SyncShared() {
    auto entries = shared_.Sync();
    if (entries.empty()) return;  // most rounds: no walk over every connection
    auto lobby = Members();
    if (!lobby.empty()) SendRoomList(lobby, std::move(entries));
}

}  // namespace kv::server
