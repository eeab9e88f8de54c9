#include "services/net/RoomClient.h"

#include "platform/log.h"
#include "protocol/Wire.h"

#include <enet/enet.h>

#include <mutex>

namespace kv {

using namespace kv::wire;

namespace {

std::once_flag g_enetInit;

std::vector<std::unique_ptr<PropertyT>> ToWire(const Properties& props) {
    std::vector<std::unique_ptr<PropertyT>> out;
    for (auto& [k, v] : props) {
        auto p = std::make_unique<PropertyT>();
        p->key = k;
        p->value = wire::ToWire(v);
        out.push_back(std::move(p));
    }
    return out;
}

Properties FromWire(const std::vector<std::unique_ptr<PropertyT>>& in) {
    Properties out;
    for (auto& p : in)
        if (p && p->value)
            if (auto v = wire::FromWire(*p->value)) out[p->key] = std::move(*v);
    return out;
}

Player ToPlayer(const PlayerInfoT& info) {
    Player p;
    p.actorNumber = info.actor;
    p.nickName = info.nick;
    p.customProperties = FromWire(info.props);
    return p;
}

RoomError ToError(Error e) {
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

DisconnectCause ToCause(Refusal r) {
    switch (r) {
        case Refusal::VersionMismatch: return DisconnectCause::VersionMismatch;
        case Refusal::ServerFull: return DisconnectCause::ServerFull;
        default: return DisconnectCause::DisconnectByServer;
    }
}

}  // namespace

struct RoomClient::Impl {
    RoomClientOptions options;
    RoomEvents& events;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;
    bool closed = false;
    DisconnectCause refusal = DisconnectCause::None;
    PacketTap tap;

    Impl(RoomClientOptions o, RoomEvents& e) : options(std::move(o)), events(e) {}

    void SendBytes(const std::vector<uint8_t>& bytes, bool stream) {
        if (!peer || !connected) return;
        if (bytes.size() > kMaxClientPacket) {
            Log::Warning("[Network] A message of {} bytes is over the {} byte limit; not sent", bytes.size(), kMaxClientPacket);
            return;
        }
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), stream ? 0 : ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(peer, stream ? kChannelStream : kChannelReliable, packet) != 0) enet_packet_destroy(packet);
    }
    template <class T>
    void Send(T message) {
        SendBytes(Encode(std::move(message)), false);
    }

    void Finish(DisconnectCause cause) {
        if (closed) return;
        closed = true;
        connected = false;
        peer = nullptr;
        events.OnDisconnected(cause);
    }

    void OnPacket(const ENetPacket& packet) {
        std::string why;
        auto env = Decode(packet.data, packet.dataLength, kMaxServerPacket, why);
        if (!env) {
            Log::Warning("[Network] Dropped a message from the server: {}", why);
            return;
        }
        BodyUnion& b = env->body;
        switch (b.type) {
            case Body::Welcome:
                // A server that checks accounts names the player as the account says.
                if (!b.AsWelcome()->nick.empty()) events.OnNickName(b.AsWelcome()->nick);
                return events.OnConnected(b.AsWelcome()->players_online);
            case Body::Refused: refusal = ToCause(b.AsRefused()->reason); return;
            case Body::LobbyJoined: return events.OnLobbyJoined();
            case Body::LobbyLeft: return events.OnLobbyLeft();
            case Body::RoomList: {
                auto& m = *b.AsRoomList();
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
                    r.customProperties = FromWire(e->props);
                    r.serverAddress = e->server;
                    rooms.push_back(std::move(r));
                }
                return events.OnRoomList(rooms, m.players_online, m.room_count, m.players_in_rooms);
            }
            case Body::RoomCreated: return events.OnRoomCreated();
            case Body::RoomFailed: {
                auto& m = *b.AsRoomFailed();
                return events.OnRoomFailed(m.creating, ToError(m.error), m.message);
            }
            case Body::RoomJoined: {
                auto& m = *b.AsRoomJoined();
                Room room;
                room.name = m.name;
                room.maxPlayers = m.max_players;
                room.isOpen = m.is_open;
                room.isVisible = m.is_visible;
                room.isProtected = m.is_protected;
                room.masterClientId = m.master;
                room.customProperties = FromWire(m.props);
                for (auto& p : m.players)
                    if (p) room.players.push_back(ToPlayer(*p));
                return events.OnRoomJoined(room, m.local_actor);
            }
            case Body::RoomLeft: return events.OnRoomLeft();
            case Body::PlayerEntered:
                if (b.AsPlayerEntered()->player) events.OnPlayerEntered(ToPlayer(*b.AsPlayerEntered()->player));
                return;
            case Body::PlayerLeft: return events.OnPlayerLeft(b.AsPlayerLeft()->actor);
            case Body::MasterChanged: return events.OnMasterChanged(b.AsMasterChanged()->actor);
            case Body::RoomFlags: return events.OnRoomFlags(b.AsRoomFlags()->is_open, b.AsRoomFlags()->is_visible);
            case Body::PropertiesChanged: {
                auto& m = *b.AsPropertiesChanged();
                if (m.room) events.OnRoomProperties(FromWire(m.props));
                else events.OnPlayerProperties(m.actor, FromWire(m.props));
                return;
            }
            case Body::Instantiate: {
                auto& m = *b.AsInstantiate();
                Vector3 pos = m.position ? Vector3(m.position->x(), m.position->y(), m.position->z()) : Vector3::zero;
                Quaternion rot = m.rotation ? Quaternion(m.rotation->x(), m.rotation->y(), m.rotation->z(), m.rotation->w())
                                            : Quaternion::identity;
                return events.OnInstantiate(m.owner, m.view_id, m.template_name, pos, rot, m.view_count);
            }
            case Body::Destroy: return events.OnDestroy(b.AsDestroy()->view_id);
            case Body::Rpc: {
                auto& m = *b.AsRpc();
                NetArgs args;
                for (auto& a : m.args) {
                    auto v = a ? wire::FromWire(*a) : std::nullopt;
                    if (!v) {
                        Log::Warning("[Network] Remote call \"{}\" with an unreadable argument; dropped", m.name);
                        return;
                    }
                    args.push_back(std::move(*v));
                }
                return events.OnRpc(m.sender, m.view_id, m.name, args, m.timestamp);
            }
            case Body::Stream: {
                auto& m = *b.AsStream();
                return events.OnStream(m.sender, m.view_id, m.data, m.timestamp);
            }
            default: Log::Warning("[Network] Dropped a client's message sent by the server"); return;
        }
    }
};

RoomClient::RoomClient(RoomClientOptions options, RoomEvents& events)
    : impl_(std::make_unique<Impl>(std::move(options), events)) {
    std::call_once(g_enetInit, [] { enet_initialize(); });
    Impl& s = *impl_;
    s.host = enet_host_create(nullptr, 1, kEnetChannels, 0, 0);
    ENetAddress address{};
    if (!s.host || enet_address_set_host(&address, s.options.host.c_str()) != 0) {
        Log::Error("[Network] Cannot reach the server address \"{}\"", s.options.host);
        return;
    }
    address.port = s.options.port;
    s.peer = enet_host_connect(s.host, &address, kEnetChannels, 0);
    // Given up when an answer has been missing for the whole timeout, never sooner.
    if (s.peer) enet_peer_timeout(s.peer, 0, s.options.timeoutMs, s.options.timeoutMs);
}

RoomClient::~RoomClient() {
    Impl& s = *impl_;
    if (s.peer && s.connected) {
        enet_peer_disconnect_now(s.peer, 0);
    }
    if (s.host) enet_host_destroy(s.host);
}

bool RoomClient::started() const { return impl_->peer != nullptr; }

void RoomClient::Poll() {
    Impl& s = *impl_;
    if (s.closed) return;
    if (!s.peer) return s.Finish(DisconnectCause::ExceptionOnConnect);
    ENetEvent event;
    while (!s.closed && enet_host_service(s.host, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                s.connected = true;
                // No throttle on the streams (the server's side says why).
                enet_peer_throttle_configure(s.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
                HelloT hello;
                hello.app_id = s.options.appId;
                hello.app_version = s.options.appVersion;
                hello.nick = s.options.nickName;
                hello.token = s.options.sessionToken;
                s.Send(std::move(hello));
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE:
                if (s.tap) s.tap(event.packet->data, event.packet->dataLength, event.channelID);
                s.OnPacket(*event.packet);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT: {
                DisconnectCause cause = s.refusal != DisconnectCause::None ? s.refusal
                                        : s.connected                        ? DisconnectCause::ServerTimeout
                                                                             : DisconnectCause::ExceptionOnConnect;
                s.Finish(cause);
                break;
            }
            default: break;
        }
    }
    if (s.host) enet_host_flush(s.host);
}

void RoomClient::Close() {
    Impl& s = *impl_;
    if (s.peer && s.connected) {
        enet_peer_disconnect(s.peer, 0);
        enet_host_flush(s.host);
    }
    s.closed = true;
    s.connected = false;
}

std::string RoomClient::Address() const { return impl_->options.host + ":" + std::to_string(impl_->options.port); }

void RoomClient::JoinLobby() { impl_->Send(JoinLobbyT{}); }
void RoomClient::LeaveLobby() { impl_->Send(LeaveLobbyT{}); }

void RoomClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    CreateRoomT m;
    m.name = name;
    m.max_players = options.maxPlayers;
    m.is_open = options.isOpen;
    m.is_visible = options.isVisible;
    m.password = options.password;
    m.props = ToWire(options.customRoomProperties);
    m.lobby_keys = options.customRoomPropertiesForLobby;
    impl_->Send(std::move(m));
}

void RoomClient::JoinRoom(const std::string& name, const std::string& password) {
    JoinRoomT m;
    m.name = name;
    m.password = password;
    impl_->Send(std::move(m));
}

void RoomClient::LeaveRoom() { impl_->Send(LeaveRoomT{}); }

void RoomClient::SetRoomFlags(bool open, bool visible) {
    SetRoomFlagsT m;
    m.is_open = open;
    m.is_visible = visible;
    impl_->Send(m);
}

void RoomClient::SetRoomProperties(const Properties& props) {
    SetPropertiesT m;
    m.room = true;
    m.props = ToWire(props);
    impl_->Send(std::move(m));
}

void RoomClient::SetPlayerProperties(const Properties& props) {
    SetPropertiesT m;
    m.room = false;
    m.props = ToWire(props);
    impl_->Send(std::move(m));
}

void RoomClient::Kick(int actorNumber) {
    KickT m;
    m.actor = actorNumber;
    impl_->Send(m);
}

void RoomClient::Instantiate(int viewID, const std::string& templateName, const Vector3& position,
                             const Quaternion& rotation, uint8_t group, int viewCount) {
    InstantiateT m;
    m.view_id = viewID;
    m.template_name = templateName;
    m.position = std::make_unique<Vec3>(position.x, position.y, position.z);
    m.rotation = std::make_unique<Quat>(rotation.x, rotation.y, rotation.z, rotation.w);
    m.group = group;
    m.view_count = static_cast<uint8_t>(viewCount);
    impl_->Send(std::move(m));
}

void RoomClient::Destroy(int viewID) {
    DestroyT m;
    m.view_id = viewID;
    impl_->Send(m);
}

void RoomClient::Rpc(int viewID, const std::string& name, RpcTarget target, int toActor, const NetArgs& args) {
    RpcT m;
    m.view_id = viewID;
    m.name = name;
    m.target = static_cast<Target>(target);
    m.to_actor = toActor;
    for (auto& a : args) m.args.push_back(wire::ToWire(a));
    impl_->Send(std::move(m));
}

void RoomClient::Stream(int viewID, const Bytes& data) {
    StreamT m;
    m.view_id = viewID;
    m.data = data;
    impl_->SendBytes(Encode(std::move(m)), true);
}

void RoomClient::Vanish() {
    Impl& s = *impl_;
    if (s.peer) enet_peer_reset(s.peer);
    s.peer = nullptr;
    s.connected = false;
    s.closed = true;
}

void RoomClient::SendRaw(const Bytes& bytes, bool stream) {
    Impl& s = *impl_;
    if (!s.peer || !s.connected) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), stream ? 0 : ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(s.peer, stream ? kChannelStream : kChannelReliable, packet) != 0) enet_packet_destroy(packet);
}

void RoomClient::SetPacketTap(PacketTap tap) { impl_->tap = std::move(tap); }

}  // namespace kv
