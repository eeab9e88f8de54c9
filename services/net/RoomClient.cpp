/*
 * Runs the client's end of a room connection over ENet without blocking in Poll. The constructor
 * starts the connection, and Poll sends the hello once ENet reports it made. After that, Poll
 * decodes each packet, applies the limit on objects per owner and passes the message to
 * RoomEvents. A poll is bounded by a work budget and a byte count, and what is left waits for the
 * next one. Finish reports a lost or failed connection once, while Close and Vanish end it without
 * an event.
 */
#include "services/net/RoomClient.h"

#include "platform/log.h"
#include "protocol/Wire.h"
#include "services/net/RoomMessages.h"

#include <enet/enet.h>

#include <cmath>
#include <map>
#include <mutex>
#include <set>

namespace kv {

using namespace kv::wire;

namespace {
// enet_initialize serves the whole process, so it must run once however many clients are made.
std::once_flag g_roomClientEnetInit;


// The objects of the room as the server announced them, by owner: what the per-owner limit counts.
class ObjectsByOwner {
public:
    explicit ObjectsByOwner(std::size_t limit) : limit_(limit) {}

    /// False when the owner already has its limit (the first refusal of an owner is logged).
    bool Admit(int owner, int viewID) {
        if (owners_.count(viewID)) return true;  // the same view again: the game's own check decides
        // An owner not seen before starts at 0. With a limit of 2, views 3001 and 3002 are
        // admitted and 3003 is refused with a log line, 3004 without one. Once 3001 is destroyed,
        // another view fits.
        if (count_[owner] >= limit_) {
            if (warned_.insert(owner).second)
                Log::Warning("[Network] Object {} of player {} refused: a player may have {} objects here; "
                             "more of this player's are refused without a line", viewID, owner, limit_);
            return false;
        }
        owners_[viewID] = owner;
        ++count_[owner];
        return true;
    }
    void Destroyed(int viewID) {
        auto it = owners_.find(viewID);
        // A refused object was not entered, so its later destruction must not lower the owner's
        // count.
        if (it == owners_.end()) return;
        --count_[it->second];
        owners_.erase(it);
    }
    void OwnerLeft(int owner) {
        std::erase_if(owners_, [owner](const auto& entry) { return entry.second == owner; });
        count_.erase(owner);
        warned_.erase(owner);
    }
    void Clear() {
        owners_.clear();
        count_.clear();
        warned_.clear();
    }

private:
    std::size_t limit_;
    std::map<int, int> owners_;          ///< view id -> owner
    std::map<int, std::size_t> count_;   ///< owner -> objects
    std::set<int> warned_;
};

}  // namespace

// Sending needs both peer and connected. closed is final: once it is set, Poll returns at once and
// Finish raises nothing more.
struct RoomClient::Impl {
    RoomClientOptions options;
    RoomEvents& events;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;
    bool closed = false;
    DisconnectCause refusal = DisconnectCause::None;
    PacketTap tap;
    PollWork work;
    ObjectsByOwner objects;

    // Members are initialised in the order of their declaration, so options is already filled when
    // objects takes its limit from it.
    Impl(RoomClientOptions o, RoomEvents& e) : options(std::move(o)), events(e), objects(options.objectsPerOwner) {}

    void SendBytes(const std::vector<uint8_t>& bytes, bool stream) {
        if (!peer || !connected) return;
        if (bytes.size() > kMaxClientPacket) {
            Log::Warning("[Network] A message of {} bytes is over the {} byte limit; not sent", bytes.size(), kMaxClientPacket);
            return;
        }
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), stream ? 0 : ENET_PACKET_FLAG_RELIABLE);
        // ENet owns the packet once the send succeeds; after a failure it is still ours and must
        // be destroyed here. Stream packets go without the reliable flag and may be lost.
        if (enet_peer_send(peer, stream ? kChannelStream : kChannelReliable, packet) != 0) enet_packet_destroy(packet);
    }

    void Finish(DisconnectCause cause) {
        if (closed) return;
        // Set before the event is raised, so a handler that calls back into this client finds it
        // closed, and the end is not reported twice.
        closed = true;
        connected = false;
        peer = nullptr;
        events.OnDisconnected(cause);
    }

    /// Reads one packet; its cost against the poll's budget.
    int OnPacket(const ENetPacket& packet) {
        std::string why;
        auto env = Decode(packet.data, packet.dataLength, kMaxServerPacket, why);
        if (!env) {
            Log::Warning("[Network] Dropped a message from the server: {}", why);
            return 1;
        }
        int cost = 1;
        switch (env->body.type) {
            case Body::Instantiate: {
                const InstantiateT& m = *env->body.AsInstantiate();
                if (InstantiatedPoseIsFinite(m) && !objects.Admit(m.owner, m.view_id)) {
                    ++work.objectsRefused;
                    return cost;  // nothing is built, so it costs what a message costs
                }
                ++work.instantiations;
                // Building an object takes more out of the poll's budget than an ordinary message,
                // by the amount set in the options.
                cost = options.instantiateCost;
                break;
            }
            case Body::Destroy: objects.Destroyed(env->body.AsDestroy()->view_id); break;
            case Body::PlayerLeft: objects.OwnerLeft(env->body.AsPlayerLeft()->actor); break;
            case Body::RoomJoined:
            // Cleared on joining as well as on leaving, so that objects of one room do not count
            // against the limit in the next.
            case Body::RoomLeft: objects.Clear(); break;
            default: break;
        }
        // The refusal comes just before the server ends the connection, and names the cause.
        if (env->body.type == Body::Refused) refusal = DisconnectCauseOf(env->body.AsRefused()->reason);
        else DeliverServerMessage(env->body, events);
        return cost;
    }
};

RoomClient::RoomClient(RoomClientOptions options, RoomEvents& events)
    : impl_(std::make_unique<Impl>(std::move(options), events)) {
    std::call_once(g_roomClientEnetInit, [] { enet_initialize(); });
    Impl& s = *impl_;
    ENetAddress local{};
    // A local address that is empty or cannot be read is passed over, and the system picks one.
    bool bindLocal = !s.options.localAddress.empty() && enet_address_set_host_ip(&local, s.options.localAddress.c_str()) == 0;
    s.host = enet_host_create(bindLocal ? &local : nullptr, 1, kEnetChannels, 0, 0);
    // Nothing larger than the biggest message is ever read: ENet refuses it before buffering it.
    if (s.host) s.host->maximumPacketSize = kMaxServerPacket;
    ENetAddress address{};
    if (!s.host || enet_address_set_host(&address, s.options.host.c_str()) != 0) {
        Log::Error("[Network] Cannot reach the server address \"{}\"", s.options.host);
        // No event is raised from the constructor. The peer stays null, and the first Poll then
        // reports ExceptionOnConnect.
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
        // Sends the notice at once without waiting for an answer, as the host is destroyed next.
        // After Close, connected is false and no second notice goes out.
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
    s.work = {};
    int budget = s.options.workPerPoll;
    // enet_host_service reads the socket once; check_events hands out what is already here.
    int got = enet_host_service(s.host, &event, 0);
    while (!s.closed && got > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                // Must come before the hello, because SendBytes drops everything while this is
                // false.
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
                // The tap sees the raw bytes before decoding, including messages that OnPacket
                // then drops.
                if (s.tap) s.tap(event.packet->data, event.packet->dataLength, event.channelID);
                ++s.work.messages;
                s.work.bytes += event.packet->dataLength;
                budget -= s.OnPacket(*event.packet);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT: {
                // A refusal named by the server comes first. Otherwise an established connection
                // counts as timed out, and one that was never made as a failed connect.
                DisconnectCause cause = s.refusal != DisconnectCause::None ? s.refusal
                                        : s.connected                        ? DisconnectCause::ServerTimeout
                                                                             : DisconnectCause::ExceptionOnConnect;
                s.Finish(cause);
                break;
            }
            default: break;
        }
        // A handler called through OnPacket may have closed the client in the meantime.
        if (s.closed) break;
        // Tested after the event, so each poll gets at least one done and may overshoot. With a
        // budget of 10 and a cost of 4 per object, it goes 6, 2, -2 and stops after the third.
        if (budget <= 0 || s.work.bytes >= s.options.bytesPerPoll) {
            s.work.leftOver = true;  // the rest stays in ENet's queue for the next frame
            break;
        }
        got = enet_host_check_events(s.host, &event);
    }
    // Sends what the handlers queued during this poll now, instead of at the next one.
    if (s.host) enet_host_flush(s.host);
}

const PollWork& RoomClient::lastPoll() const { return impl_->work; }

void RoomClient::Close() {
    Impl& s = *impl_;
    if (s.peer && s.connected) {
        // The disconnect notice is only queued by this call, so the flush is needed to get it out:
        // later polls return before they touch the host.
        enet_peer_disconnect(s.peer, 0);
        enet_host_flush(s.host);
    }
    s.closed = true;
    s.connected = false;
}

std::string RoomClient::Address() const { return impl_->options.host + ":" + std::to_string(impl_->options.port); }

void RoomClient::Send(wire::BodyUnion&& message) {
    // Stream messages go unreliably on their own channel; other types are sent reliably.
    bool stream = message.type == Body::Stream;
    impl_->SendBytes(Encode(static_cast<const BodyUnion&>(message)), stream);
}

void RoomClient::Vanish() {
    Impl& s = *impl_;
    // Drops the connection without telling the server, which has to notice the silence by itself.
    if (s.peer) enet_peer_reset(s.peer);
    s.peer = nullptr;
    s.connected = false;
    s.closed = true;
}

// Sends the bytes as given, without the encoding of Send or the size check of SendBytes.
void RoomClient::SendRaw(const Bytes& bytes, bool stream) {
    Impl& s = *impl_;
    if (!s.peer || !s.connected) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), stream ? 0 : ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(s.peer, stream ? kChannelStream : kChannelReliable, packet) != 0) enet_packet_destroy(packet);
}

void RoomClient::SetPacketTap(PacketTap tap) { impl_->tap = std::move(tap); }

}  // namespace kv
