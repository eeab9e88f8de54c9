#include "server/rooms/MessageTable.h"

#include <algorithm>

namespace kv::server {

using namespace kv::wire;

namespace {

constexpr StateRule kHandle{Outcome::Handle, ""};
constexpr StateRule kIgnore{Outcome::Ignore, ""};
constexpr StateRule kInRoomAlready{Outcome::AlreadyInRoom, ""};
constexpr StateRule kBeforeHello{Outcome::Fault, "message before the hello"};
constexpr StateRule FaultWith(const char* why) { return {Outcome::Fault, why}; }

/// The rule of a room message: handled in a room only.
constexpr std::array<StateRule, 4> InRoomOnly(const char* outside) {
    return {kBeforeHello, FaultWith(outside), FaultWith(outside), kHandle};
}

// One row per message a client sends; a new message is one more row (and its handler).
// Columns: awaiting hello, ready, in lobby, in room.
const MessageRule kMessageRules[] = {
    {Body::Hello, false, {kHandle, FaultWith("second hello"), FaultWith("second hello"), FaultWith("second hello")},
     [](ServerParts& s, Peer& p, BodyUnion& b) { return s.connections.OnHello(p, *b.AsHello()); }},
    {Body::JoinLobby, false, {kBeforeHello, kHandle, kIgnore, FaultWith("lobby join from inside a room")},
     [](ServerParts& s, Peer& p, BodyUnion&) { return s.lobby.OnJoin(p); }},
    {Body::LeaveLobby, false, {kBeforeHello, kIgnore, kHandle, kIgnore},
     [](ServerParts& s, Peer& p, BodyUnion&) { return s.lobby.OnLeave(p); }},
    {Body::CreateRoom, false, {kBeforeHello, kHandle, kHandle, kInRoomAlready},
     [](ServerParts& s, Peer& p, BodyUnion& b) { return s.rooms.OnCreate(p, *b.AsCreateRoom()); }},
    {Body::JoinRoom, false, {kBeforeHello, kHandle, kHandle, kInRoomAlready},
     [](ServerParts& s, Peer& p, BodyUnion& b) { return s.rooms.OnJoin(p, *b.AsJoinRoom()); }},
    {Body::LeaveRoom, false, {kBeforeHello, kIgnore, kIgnore, kHandle},
     [](ServerParts& s, Peer& p, BodyUnion&) { return s.rooms.OnLeave(p); }},
    {Body::SetRoomFlags, false, InRoomOnly("room flags outside a room"),
     [](ServerParts& s, Peer& p, BodyUnion& b) { return s.rooms.OnSetFlags(p, *b.AsSetRoomFlags()); }},
    {Body::SetProperties, false, InRoomOnly("properties outside a room"),
     [](ServerParts& s, Peer& p, BodyUnion& b) { return s.rooms.OnSetProperties(p, *b.AsSetProperties()); }},
    {Body::Kick, false, InRoomOnly("kick outside a room"),
     [](ServerParts& s, Peer& p, BodyUnion& b) { return s.rooms.OnKick(p, *b.AsKick()); }},
    {Body::Instantiate, false, InRoomOnly("instantiation outside a room"),
     [](ServerParts& s, Peer& p, BodyUnion& b) { return s.relay.OnInstantiate(p, *b.AsInstantiate()); }},
    {Body::Destroy, false, InRoomOnly("destroy outside a room"),
     [](ServerParts& s, Peer& p, BodyUnion& b) { return s.relay.OnDestroy(p, *b.AsDestroy()); }},
    {Body::Rpc, false, InRoomOnly("remote call outside a room"),
     [](ServerParts& s, Peer& p, BodyUnion& b) { return s.relay.OnRpc(p, *b.AsRpc()); }},
    {Body::Stream, true, InRoomOnly("stream outside a room"),
     [](ServerParts& s, Peer& p, BodyUnion& b) { return s.relay.OnStream(p, *b.AsStream()); }},
    {Body::LiveryChunk, false, InRoomOnly("livery chunk outside a room"),
     [](ServerParts& s, Peer& p, BodyUnion& b) { return RelayLiveryChunk(s.core, s.relay, p, *b.AsLiveryChunk()); }},
};

/// Whatever the server itself sends, coming from a client.
const MessageRule kServersOwn{Body::NONE,
                              false,
                              {kBeforeHello, FaultWith("a server's message sent by a client"),
                               FaultWith("a server's message sent by a client"), FaultWith("a server's message sent by a client")},
                              nullptr};

// Indexed by kind: the rule is looked up for every message.
const std::array<const MessageRule*, static_cast<std::size_t>(Body::MAX) + 1> kRuleByKind = [] {
    std::array<const MessageRule*, static_cast<std::size_t>(Body::MAX) + 1> rules{};
    rules.fill(&kServersOwn);
    for (const MessageRule& r : kMessageRules) rules[static_cast<std::size_t>(r.kind)] = &r;
    return rules;
}();

const MessageRule& RuleFor(Body kind) {
    auto i = static_cast<std::size_t>(kind);  // a peer may send a kind this build does not know
    return i < kRuleByKind.size() ? *kRuleByKind[i] : kServersOwn;
}

std::size_t StateColumn(ConnectionState state) {
    switch (state) {
        case ConnectionState::AwaitingHello: return 0;
        case ConnectionState::Ready: return 1;
        case ConnectionState::InLobby: return 2;
        case ConnectionState::InRoom:
        case ConnectionState::Closing: break;
    }
    return 3;
}

}  // namespace

Admission Admit(ConnectionState state, Body kind, bool streamChannel) {
    const MessageRule& rule = RuleFor(kind);
    // Before its hello a connection is told only that; then the channel, then the state.
    const StateRule& early = rule.in[0];
    if (state == ConnectionState::AwaitingHello && early.outcome != Outcome::Handle) return {early.outcome, early.why};
    if (streamChannel != rule.stream) return {Outcome::Fault, "message on the wrong channel"};
    const StateRule& r = rule.in[StateColumn(state)];
    return {r.outcome, r.why, r.outcome == Outcome::Handle ? &rule : nullptr};
}

void Receive(ServerParts& parts, Peer& p, const uint8_t* data, std::size_t size, uint8_t channel) {
    if (p.state == ConnectionState::Closing) return;
    ServerCore& core = parts.core;
    bool stream = channel == kChannelStream;
    const double now = core.Now();
    if (!p.limits.Take(stream, now)) {
        ++core.counters.dropped;
        if (stream) return;  // a stream message too many is only dropped: the next one replaces it
        ++p.limits.faults;   // a flood of messages costs the connection like junk does
        if (p.limits.faults >= core.options.faultLimit) parts.connections.Fault(p, "over the message rate");
        return;
    }
    // Streams are most of what comes: read in place; anything else, or anything wrong, goes the
    // general way below, which says what is wrong.
    if (const Stream* m = stream ? parts.relay.ReadStream(data, size) : nullptr) {
        Admission a = Admit(p.state, Body::Stream, stream);
        if (a.outcome == Outcome::Handle) {
            if (Verdict refused = parts.relay.OnStream(p, *m, now); !refused.empty()) parts.connections.Fault(p, refused);
            return;
        }
    }
    std::string why;
    auto env = Decode(data, size, kMaxClientPacket, why);
    if (!env) {
        if (why.rfind("wire version", 0) == 0) {
            core.log.Warning("[Server] Peer {} refused: {}", p.id, why);
            return parts.connections.Disconnect(p, Refusal::VersionMismatch);
        }
        return parts.connections.Fault(p, why);
    }
    BodyUnion& body = env->body;
    Admission a = Admit(p.state, body.type, stream);
    switch (a.outcome) {
        case Outcome::Ignore: return;
        case Outcome::Fault: return parts.connections.Fault(p, a.why);
        case Outcome::AlreadyInRoom: return parts.rooms.AnswerAlreadyInRoom(p, body.type == Body::CreateRoom);
        case Outcome::Handle: break;
    }
    if (Verdict refused = a.rule->handle(parts, p, body); !refused.empty()) parts.connections.Fault(p, refused);
}

}  // namespace kv::server
