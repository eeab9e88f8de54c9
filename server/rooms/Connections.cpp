#include "server/rooms/Connections.h"

#include "server/accounts/DisplayNameRules.h"
#include "server/accounts/SessionToken.h"
#include "server/rooms/WireFields.h"

#include <algorithm>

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
    if (e) ref.address = e->address.host;
    core_.peers[e ? e : key] = std::move(p);
    if (e) e->data = &ref;  // the service round finds a packet's sender through it
    if (e) MakeRoomFor(ref);
    return ref;
}

// Idle connections may hold only a few slots, a few per address: the rest stay for players.
void Connections::MakeRoomFor(Peer& fresh) {
    const auto& o = core_.options;
    std::size_t fromAddress = 0, pendingFromAddress = 0, pending = 0;
    Peer* oldest = nullptr;
    for (auto& [e, q] : core_.peers) {
        if (!q->enet || q->state == ConnectionState::Closing) continue;
        bool same = q->address == fresh.address;
        fromAddress += same;
        if (q->state != ConnectionState::AwaitingHello || q.get() == &fresh) continue;
        ++pending;
        pendingFromAddress += same;
        if (!oldest || q->connectedAt < oldest->connectedAt) oldest = q.get();
    }
    if (fromAddress > o.maxPeersPerAddress || pendingFromAddress >= o.maxPendingPerAddress) {
        ++core_.counters.dropped;
        core_.log.Fault(core_.Now(), fresh.id, "", "over the connections one address may hold");
        return Drop(fresh);
    }
    // The oldest idle one makes way: a player's hello comes within a round trip.
    if (pending >= o.maxPendingHellos && oldest) Drop(*oldest);
}

void Connections::Drop(Peer& p) {
    p.state = ConnectionState::Closing;
    enet_peer_disconnect_now(p.enet, static_cast<enet_uint32>(Refusal::ServerFull));
}

void Connections::OnDisconnect(ENetPeer* e) {
    auto it = core_.peers.find(e);
    if (it == core_.peers.end()) return;
    Peer& p = *it->second;
    if (p.admitted) core_.log.Info("[Server] {} disconnected (peer {})", p.nick, p.id);
    rooms_.Leave(p, false);
    e->data = nullptr;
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
    bool guest = false;
    if (!SignedInName(p, m.token, nick, guest) || (guest && !GuestNameAllowed(p, nick))) {
        Disconnect(p, Refusal::BadHello);
        return {};
    }
    p.state = ConnectionState::Ready;
    p.admitted = true;
    p.guest = guest;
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
bool Connections::SignedInName(const Peer& p, const std::string& token, std::string& nick, bool& guest) {
    guest = true;  // without accounts nobody's name is vouched for
    if (core_.options.accountSecret.empty()) return true;
    std::string why;
    const int64_t now = UnixNow() + static_cast<int64_t>(core_.clockOffset);
    auto claims = VerifySessionToken(core_.options.accountSecret, token, now, why);
    if (claims && core_.options.currentTicket && !core_.options.currentTicket(token, now, why)) claims.reset();
    if (claims && !claims->displayName.empty() && ValidText(claims->displayName, kMaxNickLength)) {
        nick = claims->displayName;
        guest = false;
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

// Nobody vouches for a guest's name, so it passes the display-name rules here; the name is
// never logged, as it may carry the very characters that are refused.
bool Connections::GuestNameAllowed(const Peer& p, const std::string& nick) {
    NameVerdict verdict = CheckGuestName(nick);
    if (verdict == NameVerdict::Accepted) return true;
    core_.log.Warning("[Server] Peer {} refused: {}", p.id,
                      verdict == NameVerdict::TooShort ? "a guest needs a name" : "guest name: " + NameVerdictMessage(verdict));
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
    // An address's wrong passwords are forgotten once it has kept quiet a good while.
    core_.passwordTries.Forget(core_.PasswordNow());
    // disconnect_now sends no event: forget those peers here.
    for (auto it = core_.peers.begin(); it != core_.peers.end();) {
        Peer& p = *it->second;
        if (!p.admitted && p.state == ConnectionState::Closing && p.enet && p.enet->state == ENET_PEER_STATE_DISCONNECTED) {
            if (p.enet->data == &p) p.enet->data = nullptr;
            it = core_.peers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace kv::server
