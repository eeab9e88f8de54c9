#include "services/net/RoomClient.h"

#include "platform/log.h"
#include "protocol/Wire.h"
#include "services/net/RoomMessages.h"

#include <enet/enet.h>

#include <mutex>

namespace kv {

using namespace kv::wire;

namespace {
std::once_flag g_roomClientEnetInit;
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
        // The refusal comes just before the server ends the connection, and names the cause.
        if (env->body.type == Body::Refused) refusal = DisconnectCauseOf(env->body.AsRefused()->reason);
        else DeliverServerMessage(env->body, events);
    }
};

RoomClient::RoomClient(RoomClientOptions options, RoomEvents& events)
    : impl_(std::make_unique<Impl>(std::move(options), events)) {
    std::call_once(g_roomClientEnetInit, [] { enet_initialize(); });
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
                s.SendBytes(Encode(std::move(hello)), false);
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

void RoomClient::Send(wire::BodyUnion&& message) {
    bool stream = message.type == Body::Stream;
    impl_->SendBytes(Encode(static_cast<const BodyUnion&>(message)), stream);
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
