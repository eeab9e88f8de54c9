#include "server/rooms/Connections.h"

#include "server/accounts/SessionToken.h"
#include "server/rooms/WireFields.h"

namespace kv::server {

using namespace kv::wire;

Peer& Connections::OnConnect(ENetPeer* e, ENetPeer* key) {
    auto p = std::make_unique<Peer>();
    p->enet = e;
    p->id = core_.nextPeerId++;
    double now = core_.Now();
    p->connectedAt = now;
    p->limits.messages.Init(core_.options.messageRate, core_.options.messageBurst, now);
    p->limits.streams.Init(core_.options.streamRate, core_.options.streamBurst, now);
    if (e) {
        enet_peer_timeout(e, 0, core_.options.timeoutMinimumMs, core_.options.timeoutMaximumMs);
        enet_peer_ping_interval(e, core_.options.pingIntervalMs);
        // ENet's throttle drops unreliable packets whenever the round trip wavers; a stream
        // is a few hundred bytes a second, and a dropped one is a visible hitch.
        enet_peer_throttle_configure(e, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
    }
    Peer& ref = *p;
    core_.peers[e ? e : key] = std::move(p);
    return ref;
}

void Connections::OnDisconnect(ENetPeer* e) {
    auto it = core_.peers.find(e);
    if (it == core_.peers.end()) return;
    Peer& p = *it->second;
    if (p.admitted) core_.log.Info("[Server] {} disconnected (peer {})", p.nick, p.id);
    rooms_.Leave(p, false);
    core_.peers.erase(it);
}

Verdict Connections::OnHello(Peer& p, HelloT& m) {
    if (!core_.options.appId.empty() && m.app_id != core_.options.appId) {
        core_.log.Warning("[Server] Peer {} refused: unknown application id", p.id);
        Disconnect(p, Refusal::BadHello);
        return {};
    }
    if (!ValidText(m.nick, kMaxNickLength)) {
        core_.log.Warning("[Server] Peer {} refused: nickname over {} bytes or with control characters", p.id,
                          kMaxNickLength);
        Disconnect(p, Refusal::BadHello);
        return {};
    }
    std::string nick = m.nick;
    if (!SignedInName(p, m.token, nick)) {
        Disconnect(p, Refusal::BadHello);
        return {};
    }
    p.state = ConnectionState::Ready;
    p.admitted = true;
    p.nick = nick;
    WelcomeT w;
    w.server_time = core_.Now();
    w.nick = nick;
    RoomListT counts;
    lobby_.FillCounts(counts);
    w.players_online = counts.players_online;
    core_.Send(p, std::move(w));
    core_.log.Info("[Server] {} connected (peer {})", p.nick, p.id);
    return {};
}

// With an account secret the name is the one the account service signed, whatever the hello
// says; a guest (when admitted) keeps the hello's name.
bool Connections::SignedInName(const Peer& p, const std::string& token, std::string& nick) {
    if (core_.options.accountSecret.empty()) return true;
    std::string why;
    auto claims = VerifySessionToken(core_.options.accountSecret, token,
                                     UnixNow() + static_cast<int64_t>(core_.clockOffset), why);
    if (claims && !claims->displayName.empty() && ValidText(claims->displayName, kMaxNickLength)) {
        nick = claims->displayName;
        return true;
    }
    if (claims) why = claims->displayName.empty() ? "the account has no display name" : "the display name does not fit";
    if (core_.options.allowGuests) {
        core_.log.Info("[Server] Peer {} joins as a guest ({})", p.id, why);
        return true;
    }
    core_.log.Warning("[Server] Peer {} refused: {}", p.id, why);
    return false;
}

void Connections::Fault(Peer& p, const std::string& why) {
    ++core_.counters.dropped;
    ++p.limits.faults;
    core_.log.Fault(core_.Now(), p.id, p.nick, why);
    if (p.limits.faults >= core_.options.faultLimit && p.state != ConnectionState::Closing) {
        core_.log.Warning("[Server] Peer {} disconnected after {} faulty messages", p.id, p.limits.faults);
        ++core_.counters.disconnectedForFaults;
        Disconnect(p, Refusal::Faults);
    }
}

void Connections::Disconnect(Peer& p, Refusal reason) {
    if (p.state == ConnectionState::Closing) return;
    RefusedT r;
    r.reason = reason;
    core_.Send(p, r);
    rooms_.Leave(p, false);
    p.state = ConnectionState::Closing;
    if (p.enet) enet_peer_disconnect_later(p.enet, static_cast<enet_uint32>(reason));
}

void Connections::Sweep() {
    double now = core_.Now();
    if (now - lastSweep_ < 0.5) return;
    lastSweep_ = now;
    for (auto& [e, p] : core_.peers)
        if (p->enet && p->state == ConnectionState::AwaitingHello && now - p->connectedAt > core_.options.helloTimeout) {
            p->state = ConnectionState::Closing;
            enet_peer_disconnect_now(e, static_cast<enet_uint32>(Refusal::BadHello));
        }
    // disconnect_now sends no event: forget those peers here.
    for (auto it = core_.peers.begin(); it != core_.peers.end();)
        if (!it->second->admitted && it->second->state == ConnectionState::Closing && it->second->enet &&
            it->second->enet->state == ENET_PEER_STATE_DISCONNECTED)
            it = core_.peers.erase(it);
        else
            ++it;
}

}  // namespace kv::server
