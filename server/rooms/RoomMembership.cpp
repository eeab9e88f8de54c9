/*
 * Checks and carries out what players ask about rooms, and tells those concerned. A create or join
 * passes its checks and goes through Enter, while a leave or a kick ends in Leave, so a player's
 * state, room and actor number change together. Handlers return an empty verdict for a fair
 * request, even one that Fail answered with a refusal, and a text for a fault. Changes to a room
 * also mark it in the lobby, whose shared part is told when the room's name is taken and given up.
 */
#include "server/rooms/RoomMembership.h"

#include "server/accounts/DisplayNameRules.h"
#include "server/rooms/WireFields.h"

#include <algorithm>
#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kv::server {

using namespace kv::wire;

Verdict RoomMembership::OnCreate(Peer& p, CreateRoomT& m) {
    if (m.name.empty() || !ValidText(m.name, kMaxRoomNameLength))
        return Fail(p, true, Error::InvalidName, "room names have 1 to 32 bytes");
    if (m.password.size() > kMaxPasswordLength) return Fail(p, true, Error::InvalidName, "password too long");
    if (core_.rooms.count(m.name)) return Fail(p, true, Error::GameIdAlreadyExists, "a room of that name exists");
    auto room = std::make_unique<Room>();
    if (Verdict bad = ReadProps(m.props, room->props); !bad.empty()) return bad;
    if (m.lobby_keys.size() > kMaxProperties) return "too many lobby keys";
    for (auto& k : m.lobby_keys) room->lobbyKeys.insert(k);
    room->name = m.name;
    // With a server limit of 16, a request for 0 or 40 gives 16 and one for 4 gives 4.
    room->maxPlayers = m.max_players == 0 ? core_.options.maxPlayersPerRoom
                                          : std::min(m.max_players, core_.options.maxPlayersPerRoom);
    room->isOpen = m.is_open;
    room->isVisible = m.is_visible;
    room->password = m.password;
    // Claimed last: a check that failed after it would leave the name taken in the shared lobby
    // with no room behind it. The core_.rooms test above covers this server's own rooms.
    if (!lobby_.shared().Claim(*room))
        return Fail(p, true, Error::GameIdAlreadyExists, "a room of that name exists");
    Room& r = *room;
    core_.rooms[m.name] = std::move(room);
    core_.log.Info("[Server] {} created room \"{}\"{}", p.nick, r.name, r.password.empty() ? "" : " (protected)");
    core_.Send(p, RoomCreatedT{});
    Enter(p, r);
    return {};
}

Verdict RoomMembership::OnJoin(Peer& p, JoinRoomT& m) {
    auto it = core_.rooms.find(m.name);
    if (it == core_.rooms.end()) return Fail(p, false, Error::GameDoesNotExist, "no such room");
    Room& room = *it->second;
    if (!room.isOpen) return Fail(p, false, Error::GameClosed, "the room is closed");
    if (room.players.size() >= room.maxPlayers) return Fail(p, false, Error::GameFull, "the room is full");
    if (!room.password.empty()) {
        // Guessing is slowed per address, so reconnecting buys nothing; another address's
        // failures never delay this one.
        double now = core_.PasswordNow();
        // The wait is tested before the comparison, so while it lasts even the right password is
        // refused, and the try is not counted as another failure.
        if (double wait = core_.passwordTries.WaitFor(p.address, now); wait > 0) {
            core_.log.Warning("[Server] Peer {} refused: a password try {:.0f} s too soon after a wrong one", p.id, std::ceil(wait));
            return Fail(p, false, Error::WrongPassword, "too many wrong passwords: wait before trying again");
        }
        if (!SamePassword(room.password, m.password)) {
            core_.passwordTries.Failed(p.address, now);
            Fail(p, false, Error::WrongPassword, "wrong password");
            return "wrong password for room \"" + room.name + "\"";  // guessing costs the connection
        }
        core_.passwordTries.Succeeded(p.address);
    }
    // Only guests are held to this. It follows the password check, so in a protected room a guest
    // learns of a name clash only with the right password.
    if (p.guest && NameTaken(room, p.nick))
        return Fail(p, false, Error::InvalidName, "a player in the room has that name; guests need another");
    Enter(p, room);
    return {};
}

Verdict RoomMembership::OnLeave(Peer& p) {
    Leave(p, true);
    return {};
}

// Compared as the names look: a Cyrillic letter, a full-width one or another case is the same name.
bool RoomMembership::NameTaken(const Room& room, const std::string& nick) {
    for (const auto& [actor, other] : room.players)
        if (NamesLookAlike(other->nick, nick)) return true;
    return false;
}

void RoomMembership::AnswerAlreadyInRoom(Peer& p, bool creating) { Fail(p, creating, Error::NotReady, "already in a room"); }

bool RoomMembership::SamePassword(const std::string& a, const std::string& b) {
    // The loop runs over all of `a` whatever differs, so the time taken does not tell how many
    // leading bytes matched. Unequal lengths already set bits here: for 6 and 8 bytes, 6 ^ 8 = 14,
    // so a common prefix is not enough.
    unsigned diff = static_cast<unsigned>(a.size() ^ b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i]) ^ (i < b.size() ? static_cast<unsigned char>(b[i]) : 0u);
    return diff == 0;
}

// Needs `p` to be in a room: p.room is used unchecked, here and in the two handlers below.
Verdict RoomMembership::OnSetFlags(Peer& p, SetRoomFlagsT& m) {
    Room& room = *p.room;
    if (!room.IsMaster(p.actor)) return "room flags from a player who is not the master client";
    room.isOpen = m.is_open;
    room.isVisible = m.is_visible;
    lobby_.MarkChanged(room.name);
    RoomFlagsT f;
    f.is_open = m.is_open;
    f.is_visible = m.is_visible;
    core_.ToRoom(room, Encode(std::move(f)), 0);
    return {};
}

Verdict RoomMembership::OnSetProperties(Peer& p, SetPropertiesT& m) {
    Room& room = *p.room;
    if (m.room && !room.IsMaster(p.actor)) return "room properties from a player who is not the master client";
    // Everything is read into `changed` first, so one bad property leaves the target untouched. A
    // key sent twice keeps its last value and is announced once.
    Props changed;
    if (Verdict bad = ReadProps(m.props, changed); !bad.empty()) return bad;
    // Info adds this property from p.guest, so a client's own copy would stand beside the server's
    // in the player's list.
    if (!m.room && changed.count(kGuestProperty)) return "player property \"Guest\" is the server's to set";
    Props& target = m.room ? room.props : p.props;
    for (auto& [k, v] : changed) target[k] = v;
    if (m.room) lobby_.MarkChanged(room.name);
    PropertiesChangedT out;
    out.room = m.room;
    out.actor = m.room ? 0 : p.actor;
    for (auto& [k, v] : changed) out.props.push_back(MakeProperty(k, v));
    core_.ToRoom(room, Encode(std::move(out)), 0);
    return {};
}

Verdict RoomMembership::OnKick(Peer& p, KickT& m) {
    Room& room = *p.room;
    if (!room.IsMaster(p.actor)) {
        core_.log.Warning("[Server] Kick of player {} by {} refused: only the master client may kick", m.actor, p.nick);
        return "kick from a player who is not the master client";
    }
    auto it = room.players.find(m.actor);
    // A target who is no longer there, or the master itself, is no fault: nothing is sent and
    // nothing changes.
    if (it == room.players.end() || it->second == &p) return {};
    core_.log.Info("[Server] {} removed player {} from room \"{}\"", p.nick, m.actor, room.name);
    KickedT notice;
    notice.room = room.name;
    notice.by = p.nick;
    // The notice must precede Leave, which clears the target's room and sends RoomLeft: the client
    // hears who removed it, and then that it is out.
    core_.Send(*it->second, std::move(notice));
    Leave(*it->second, true);
    return {};
}

std::unique_ptr<PlayerInfoT> RoomMembership::Info(const Peer& p) {
    auto info = std::make_unique<PlayerInfoT>();
    info->actor = p.actor;
    info->nick = p.nick;
    for (auto& [k, v] : p.props) info->props.push_back(MakeProperty(k, v));
    if (p.guest) info->props.push_back(MakeProperty(kGuestProperty, WireValue{true}));
    return info;
}

void RoomMembership::Enter(Peer& p, Room& room) {
    p.state = ConnectionState::InRoom;
    p.room = &room;
    // Add comes before the reply is built: local_actor, the master and the player list are read
    // after it and so take in the newcomer.
    room.Add(p);
    lobby_.MarkChanged(room.name);

    RoomJoinedT joined;
    joined.name = room.name;
    joined.max_players = room.maxPlayers;
    joined.is_open = room.isOpen;
    joined.is_visible = room.isVisible;
    joined.is_protected = !room.password.empty();
    joined.master = room.master;
    joined.local_actor = p.actor;
    for (auto& [k, v] : room.props) joined.props.push_back(MakeProperty(k, v));
    for (auto& [actor, other] : room.players) joined.players.push_back(Info(*other));
    core_.Send(p, std::move(joined));
    // The newcomer's copy reaches everybody's state: objects and buffered calls, in order.
    for (const auto& b : room.buffer) core_.SendPacket(p, b.packet);

    PlayerEnteredT entered;
    entered.player = Info(p);
    core_.ToRoom(room, Encode(std::move(entered)), p.actor);
    core_.log.Info("[Server] {} joined room \"{}\" as player {} ({} in the room)", p.nick, room.name, p.actor,
                   room.players.size());
}

void RoomMembership::Leave(Peer& p, bool tell) {
    Room* room = p.room;
    if (!room) return;
    // Kept because p.actor is zeroed below, while PlayerLeft still has to name the number.
    int actor = p.actor;
    bool masterMoved = room->Remove(actor);
    p.room = nullptr;
    p.actor = 0;
    if (p.state == ConnectionState::InRoom) p.state = ConnectionState::Ready;
    if (tell) core_.Send(p, RoomLeftT{});
    core_.log.Info("[Server] {} left room \"{}\"", p.nick, room->name);
    lobby_.MarkChanged(room->name);
    // The erase destroys the Room, so `room` dangles from there on: the logging, the lobby mark
    // and the shared removal come first, and the return keeps the notices below from using it.
    if (room->players.empty()) {
        core_.log.Info("[Server] Room \"{}\" closed: nobody left", room->name);
        lobby_.shared().Remove(room->name);
        core_.rooms.erase(room->name);
#if defined(__GLIBC__)
        malloc_trim(0);  // a closed room's buffer goes back to the system, not only to the heap
#endif
        return;
    }
    PlayerLeftT left;
    left.actor = actor;
    core_.ToRoom(*room, Encode(std::move(left)), 0);
    // Sent after PlayerLeft, so clients hear that the old master is gone before they learn of the
    // new one.
    if (masterMoved) {
        MasterChangedT changed;
        changed.actor = room->master;
        core_.ToRoom(*room, Encode(std::move(changed)), 0);
        core_.log.Info("[Server] Room \"{}\": player {} is the master client now", room->name, room->master);
    }
}

Verdict RoomMembership::Fail(Peer& p, bool creating, Error error, const char* message) {
    RoomFailedT f;
    f.creating = creating;
    f.error = error;
    f.message = message;
    core_.Send(p, std::move(f));
    return {};
}

// Fills `out` as it goes, so a failure part-way leaves earlier entries behind; both callers then
// return at once and drop the map.
Verdict RoomMembership::ReadProps(const std::vector<std::unique_ptr<PropertyT>>& in, Props& out) const {
    if (in.size() > kMaxProperties) return "too many properties";
    for (auto& prop : in) {
        if (!prop || !prop->value || prop->key.empty() || !ValidText(prop->key, kMaxKeyLength)) return "bad property key";
        auto v = FromWire(*prop->value);
        if (!v || ValueLength(*v) > kMaxStringValue) return "bad property value for \"" + prop->key + "\"";
        out[prop->key] = std::move(*v);
    }
    return {};
}

}  // namespace kv::server
