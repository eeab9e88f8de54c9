/*
 * Translates between the protocol's message structs and the client's own types, in both
 * directions. Incoming messages pass through DeliverServerMessage, which picks one RoomEvents call
 * by the body's type and uses the FromWire helpers to rebuild rooms, players and properties first.
 * Outgoing requests are RoomLink methods that fill a message struct, wrap it with MessageBody and
 * hand it to the virtual Send, so any link implementation shares them. Nothing here keeps state
 * between calls. Data from the server may have absent parts, so pointers to nested tables are
 * tested before they are read.
 */
#include "services/net/RoomMessages.h"

#include "platform/log.h"

#include <cmath>
#include <initializer_list>

namespace kv {

using namespace kv::wire;

namespace {

// Each entry becomes its own heap-allocated table, because the message structs hold nested tables
// by unique_ptr. CreateRoom and both property setters rely on it.
std::vector<std::unique_ptr<PropertyT>> PropertiesToWire(const Properties& props) {
    std::vector<std::unique_ptr<PropertyT>> out;
    for (auto& [k, v] : props) {
        auto p = std::make_unique<PropertyT>();
        p->key = k;
        p->value = wire::ToWire(v);
        out.push_back(std::move(p));
    }
    return out;
}

// Reads what it can: a null entry, one without a value or one whose value FromWire cannot turn
// back is left out and the rest still count. If a key comes twice, the later readable value wins.
Properties PropertiesFromWire(const std::vector<std::unique_ptr<PropertyT>>& in) {
    Properties out;
    for (auto& p : in)
        if (p && p->value)
            if (auto v = wire::FromWire(*p->value)) out[p->key] = std::move(*v);
    return out;
}

Player PlayerFromWire(const PlayerInfoT& info) {
    Player p;
    p.actorNumber = info.actor;
    p.nickName = info.nick;
    p.customProperties = PropertiesFromWire(info.props);
    return p;
}

// Translates by name rather than by a cast, so the two enums need not share their numbers. A code
// without a case becomes None; the listener still gets OnRoomFailed with the server's text, so
// None there does not mean success.
RoomError RoomErrorOf(Error e) {
    switch (e) {
        case Error::GameDoesNotExist: return RoomError::GameDoesNotExist;
        case Error::GameFull: return RoomError::GameFull;
        case Error::GameClosed: return RoomError::GameClosed;
        case Error::GameIdAlreadyExists: return RoomError::GameIdAlreadyExists;
        case Error::WrongPassword: return RoomError::WrongPassword;
        case Error::InvalidName: return RoomError::InvalidName;
        case Error::NotReady: return RoomError::NotReady;
        default: return RoomError::None;
    }
}

// Takes the message by value so that callers can move in large ones; Set stores it in the union
// and marks the body with the type that belongs to T. That type is what Send and the receiver have
// to go by.
template <class T>
BodyUnion MessageBody(T message) {
    BodyUnion body;
    body.Set(std::move(message));
    return body;
}

// Null entries are skipped, but rooms marked as removed are passed on with removedFromList set:
// the listener has to take them off its own list.
std::vector<RoomInfo> RoomsFromWire(const RoomListT& m) {
    std::vector<RoomInfo> rooms;
    for (auto& e : m.rooms) {
        if (!e) continue;
        RoomInfo r;
        r.name = e->name;
        r.playerCount = e->players;
        r.maxPlayers = e->max_players;
        r.isOpen = e->is_open;
        r.isVisible = e->is_visible;
        r.isProtected = e->is_protected;
        r.removedFromList = e->removed;
        r.customProperties = PropertiesFromWire(e->props);
        r.serverAddress = e->server;
        rooms.push_back(std::move(r));
    }
    return rooms;
}

// Builds the whole room, players included, before OnRoomJoined is called. The local player's
// number is not part of it and goes to the event separately.
Room RoomFromWire(const RoomJoinedT& m) {
    Room room;
    room.name = m.name;
    room.maxPlayers = m.max_players;
    room.isOpen = m.is_open;
    room.isVisible = m.is_visible;
    room.isProtected = m.is_protected;
    room.masterClientId = m.master;
    room.customProperties = PropertiesFromWire(m.props);
    for (auto& p : m.players)
        if (p) room.players.push_back(PlayerFromWire(*p));
    return room;
}

// The pose is tested before anything is built from it, so a NaN or infinity never reaches a
// listener. A position or rotation that was not sent is no error: it becomes zero or identity.
void DeliverInstantiate(const InstantiateT& m, RoomEvents& events) {
    if (!InstantiatedPoseIsFinite(m)) {
        Log::Warning("[Network] Object {} of player {} refused: its pose is not finite", m.view_id, m.owner);
        return;
    }
    Vector3 pos = m.position ? Vector3(m.position->x(), m.position->y(), m.position->z()) : Vector3::zero;
    Quaternion rot = m.rotation ? Quaternion(m.rotation->x(), m.rotation->y(), m.rotation->z(), m.rotation->w())
                                : Quaternion::identity;
    events.OnInstantiate(m.owner, m.view_id, m.template_name, pos, rot, m.view_count);
}

// All arguments or no call: if the second of three cannot be read, the event is not raised at all,
// since leaving one out would shift the third into its place.
void DeliverRpc(const RpcT& m, RoomEvents& events) {
    NetArgs args;
    for (auto& a : m.args) {
        auto v = a ? wire::FromWire(*a) : std::nullopt;
        if (!v) {
            Log::Warning("[Network] Remote call \"{}\" with an unreadable argument; dropped", m.name);
            return;
        }
        args.push_back(std::move(*v));
    }
    events.OnRpc(m.sender, m.view_id, m.name, args, m.timestamp);
}

}  // namespace

// An absent position or rotation counts as finite, matching the defaults DeliverInstantiate puts
// in. A position of (1, NaN, 0) fails, and so does an infinite component.
bool InstantiatedPoseIsFinite(const InstantiateT& m) {
    auto finite = [](std::initializer_list<float> values) {
        for (float v : values)
            if (!std::isfinite(v)) return false;
        return true;
    };
    return (!m.position || finite({m.position->x(), m.position->y(), m.position->z()})) &&
           (!m.rotation || finite({m.rotation->x(), m.rotation->y(), m.rotation->z(), m.rotation->w()}));
}

// Only the two refusals a player can be told something specific about have their own cause; every
// other reason reads as a disconnect by the server.
DisconnectCause DisconnectCauseOf(Refusal r) {
    switch (r) {
        case Refusal::VersionMismatch: return DisconnectCause::VersionMismatch;
        case Refusal::ServerFull: return DisconnectCause::ServerFull;
        default: return DisconnectCause::DisconnectByServer;
    }
}

// ---------------------------------------------------------------------------------------------
// From the server

bool DeliverServerMessage(BodyUnion& b, RoomEvents& events) {
    // The type is tested first because each As function gives the struct only when the body holds
    // that type; the cases dereference the result on that ground. True means the message was of a
    // kind the server sends, even if its content was then dropped, as with a pose that is not
    // finite.
    switch (b.type) {
        case Body::Welcome:
            // A server that checks accounts names the player as the account says.
            if (!b.AsWelcome()->nick.empty()) events.OnNickName(b.AsWelcome()->nick);
            // Comes after OnNickName, so a listener that reacts to the connection already has the
            // name the server gave.
            events.OnConnected(b.AsWelcome()->players_online);
            return true;
        case Body::LobbyJoined: events.OnLobbyJoined(); return true;
        case Body::LobbyLeft: events.OnLobbyLeft(); return true;
        case Body::RoomList: {
            auto& m = *b.AsRoomList();
            events.OnRoomList(RoomsFromWire(m), m.players_online, m.room_count, m.players_in_rooms);
            return true;
        }
        case Body::RoomCreated: events.OnRoomCreated(); return true;
        case Body::RoomFailed: {
            auto& m = *b.AsRoomFailed();
            events.OnRoomFailed(m.creating, RoomErrorOf(m.error), m.message);
            return true;
        }
        case Body::RoomJoined: events.OnRoomJoined(RoomFromWire(*b.AsRoomJoined()), b.AsRoomJoined()->local_actor); return true;
        case Body::RoomLeft: events.OnRoomLeft(); return true;
        case Body::Kicked: events.OnKicked(b.AsKicked()->room, b.AsKicked()->by); return true;
        case Body::PlayerEntered:
            // A message without its player table raises no event but still counts as handled.
            if (b.AsPlayerEntered()->player) events.OnPlayerEntered(PlayerFromWire(*b.AsPlayerEntered()->player));
            return true;
        case Body::PlayerLeft: events.OnPlayerLeft(b.AsPlayerLeft()->actor); return true;
        case Body::MasterChanged: events.OnMasterChanged(b.AsMasterChanged()->actor); return true;
        case Body::RoomFlags: events.OnRoomFlags(b.AsRoomFlags()->is_open, b.AsRoomFlags()->is_visible); return true;
        case Body::PropertiesChanged: {
            auto& m = *b.AsPropertiesChanged();
            // One message type serves both kinds of properties: the room flag chooses the event,
            // and the actor number is read only for a player's.
            if (m.room) events.OnRoomProperties(PropertiesFromWire(m.props));
            else events.OnPlayerProperties(m.actor, PropertiesFromWire(m.props));
            return true;
        }
        case Body::Instantiate: DeliverInstantiate(*b.AsInstantiate(), events); return true;
        case Body::Destroy: events.OnDestroy(b.AsDestroy()->view_id); return true;
        case Body::Rpc: DeliverRpc(*b.AsRpc(), events); return true;
        case Body::Stream: {
            auto& m = *b.AsStream();
            events.OnStream(m.sender, m.view_id, m.data, m.timestamp);
            return true;
        }
        case Body::LiveryChunk: events.OnLiveryChunk(b.AsLiveryChunk()->view_id, b.AsLiveryChunk()->data); return true;
        // Client requests and Refused both end here, as does a type this build has no case for.
        default: Log::Warning("[Network] Dropped a client's message sent by the server"); return false;
    }
}

// ---------------------------------------------------------------------------------------------
// To the server

void RoomLink::JoinLobby() { Send(MessageBody(JoinLobbyT{})); }
void RoomLink::LeaveLobby() { Send(MessageBody(LeaveLobbyT{})); }

// The properties go out in full, while lobby_keys only carries the keys the options name for the
// lobby.
void RoomLink::CreateRoom(const std::string& name, const RoomOptions& options) {
    CreateRoomT m;
    m.name = name;
    m.max_players = options.maxPlayers;
    m.is_open = options.isOpen;
    m.is_visible = options.isVisible;
    m.password = options.password;
    m.props = PropertiesToWire(options.customRoomProperties);
    m.lobby_keys = options.customRoomPropertiesForLobby;
    Send(MessageBody(std::move(m)));
}

void RoomLink::JoinRoom(const std::string& name, const std::string& password) {
    JoinRoomT m;
    m.name = name;
    m.password = password;
    Send(MessageBody(std::move(m)));
}

void RoomLink::LeaveRoom() { Send(MessageBody(LeaveRoomT{})); }

void RoomLink::SetRoomFlags(bool open, bool visible) {
    SetRoomFlagsT m;
    m.is_open = open;
    m.is_visible = visible;
    Send(MessageBody(m));
}

// SetPropertiesT is shared with SetPlayerProperties; the room flag alone tells them apart, so it
// must be set in both. No actor is filled in here.
void RoomLink::SetRoomProperties(const Properties& props) {
    SetPropertiesT m;
    m.room = true;
    m.props = PropertiesToWire(props);
    Send(MessageBody(std::move(m)));
}

// Sends no actor number, so the message itself does not say whose properties these are.
void RoomLink::SetPlayerProperties(const Properties& props) {
    SetPropertiesT m;
    m.room = false;
    m.props = PropertiesToWire(props);
    Send(MessageBody(std::move(m)));
}

void RoomLink::Kick(int actorNumber) {
    KickT m;
    m.actor = actorNumber;
    Send(MessageBody(m));
}

// The owner is not filled in: DeliverInstantiate reads it from the server's message, but a request
// leaves it at its default. The caller keeps viewCount within 0 to 255, since it is sent as one
// byte.
void RoomLink::Instantiate(int viewID, const std::string& templateName, const Vector3& position,
                           const Quaternion& rotation, uint8_t group, int viewCount) {
    InstantiateT m;
    m.view_id = viewID;
    m.template_name = templateName;
    // Position and rotation are always sent, even when they equal the defaults the reading side
    // would use for absent ones.
    m.position = std::make_unique<Vec3>(position.x, position.y, position.z);
    m.rotation = std::make_unique<Quat>(rotation.x, rotation.y, rotation.z, rotation.w);
    m.group = group;
    m.view_count = static_cast<uint8_t>(viewCount);
    Send(MessageBody(std::move(m)));
}

void RoomLink::Destroy(int viewID) {
    DestroyT m;
    m.view_id = viewID;
    Send(MessageBody(m));
}

void RoomLink::Rpc(int viewID, const std::string& name, RpcTarget target, int toActor, const NetArgs& args) {
    RpcT m;
    m.view_id = viewID;
    m.name = name;
    // Cast by number, so RpcTarget and the wire's Target must list their values in the same order;
    // a new target has to be added to both.
    m.target = static_cast<Target>(target);
    m.to_actor = toActor;
    // The order is kept, as the receiving side rebuilds the arguments by position.
    for (auto& a : args) m.args.push_back(wire::ToWire(a));
    Send(MessageBody(std::move(m)));
}

// Sender and timestamp, which the incoming side reads from the same struct, are left unset. The
// body's type is what lets Send choose the stream channel, so this data must not be wrapped in
// another message.
void RoomLink::Stream(int viewID, const Bytes& data) {
    StreamT m;
    m.view_id = viewID;
    m.data = data;
    Send(MessageBody(std::move(m)));
}

void RoomLink::LiveryChunk(int viewID, const Bytes& chunk) {
    LiveryChunkT m;
    m.view_id = viewID;
    m.data = chunk;
    Send(MessageBody(std::move(m)));
}

}  // namespace kv
