/*
 * Checks what a room member sends, puts the server's word for the sender on instantiations, calls
 * and streams, and passes them on. A handler returns an empty verdict when it is done with a
 * message and a reason when it refuses it. Ownership lives in the room's `viewOwner`:
 * OnInstantiate fills it, OnDestroy empties it, and calls and streams are held against it through
 * MayUse. Instantiations and buffered calls must also fit OverBudget, and are kept for joiners as
 * the same bytes that are relayed.
 */
#include "server/rooms/Relay.h"

#include "server/rooms/WireFields.h"

namespace kv::server {

using namespace kv::wire;

// The steps Envelope's and Stream's own Pack take, without the copies into and out of a BodyUnion.
std::span<const uint8_t> EncodeStream(flatbuffers::FlatBufferBuilder& fbb, int viewId, std::span<const uint8_t> data,
                                      int sender, double timestamp) {
    fbb.Clear();
    // The vector has to be finished before the table that refers to it is begun. Empty data stays
    // a zero offset, which leaves the field out of the message.
    auto bytes = data.empty() ? 0 : fbb.CreateVector(data.data(), data.size());
    auto stream = CreateStream(fbb, viewId, bytes, sender, timestamp);
    fbb.Finish(CreateEnvelope(fbb, kWireVersion, Body::Stream, stream.Union()), EnvelopeIdentifier());
    return {fbb.GetBufferPointer(), fbb.GetSize()};
}

// Decode's checks, up to the unpacking.
const Stream* VerifiedStream(const uint8_t* data, std::size_t size) {
    // The size limit comes first, so an oversized packet costs no verification.
    if (!data || size == 0 || size > kMaxClientPacket) return nullptr;
    flatbuffers::Verifier verifier(data, size, /*max_depth*/ 16, /*max_tables*/ 4096);
    if (!VerifyEnvelopeBuffer(verifier)) return nullptr;
    // Generated accessors follow offsets without bounds checks, so nothing is read from the
    // envelope until the verifier has accepted it.
    const Envelope* env = GetEnvelope(data);
    if (env->version() != kWireVersion) return nullptr;
    // Null when the envelope carries another kind of body.
    return env->body_as_Stream();
}

Verdict Relay::OnInstantiate(Peer& p, InstantiateT& m) {
    Room& room = *p.room;
    // The range's first id is itself refused. If kViewsPerActor were 1000, actor 2 could use 2001
    // to 2999: 2998 with two views passes (3000 is not over 3000), 2999 with two does not. Actor
    // numbers start at 1, which leaves the ids below kViewsPerActor to the scene.
    int first = p.actor * kViewsPerActor;
    if (m.view_count < 1 || m.view_count > kMaxViewsPerObject) return "bad view count";
    if (m.view_id <= first || m.view_id + m.view_count > first + kViewsPerActor)
        return "view id " + std::to_string(m.view_id) + " outside the sender's range";
    for (int v = m.view_id; v < m.view_id + m.view_count; ++v)
        if (room.viewOwner.count(v)) return "view id " + std::to_string(v) + " in use";
    if (m.template_name.empty() || !ValidText(m.template_name, kMaxTemplateName)) return "bad template name";
    if (!m.position || !m.rotation) return "instantiation without a pose";
    if (room.ObjectsOf(p.actor) >= core_.options.maxObjectsPerPlayer)
        return "object refused: a player may have " + std::to_string(core_.options.maxObjectsPerPlayer) + " objects";
    if (room.objects.size() >= core_.options.maxObjectsPerRoom)
        return "object refused: the room holds its " + std::to_string(core_.options.maxObjectsPerRoom) + " objects";
    if (room.buffer.size() >= core_.options.maxBufferedPerRoom) return "room buffer full";
    // Set before encoding, so the kept and relayed bytes name the real owner whatever the message
    // claimed.
    m.owner = p.actor;
    auto bytes = Encode(m);
    // The last check: the room's records change only below it, so a refused instantiation leaves
    // no trace in them.
    if (Verdict full = OverBudget(room, p.actor, bytes.size()); !full.empty()) return full;
    room.objects[m.view_id] = {p.actor, m.view_id, m.view_count};
    for (int v = m.view_id; v < m.view_id + m.view_count; ++v) room.viewOwner[v] = p.actor;
    room.Keep({p.actor, m.view_id, true, bytes, {}});
    core_.ToRoom(room, bytes, p.actor);
    return {};
}

Verdict Relay::OnDestroy(Peer& p, DestroyT& m) {
    Room& room = *p.room;
    auto it = room.objects.find(m.view_id);
    // Objects are keyed by their first view, so a destroy that names one of an object's later
    // views is refused too.
    if (it == room.objects.end() || it->second.owner != p.actor) return "destroy of an object not the sender's";
    // The views must lose their owner before DropOrphanedCalls runs, as that is how it recognises
    // orphans. It then removes the object's own instantiation from the buffer along with the calls
    // on its views.
    for (int v = it->second.baseView; v < it->second.baseView + it->second.viewCount; ++v) room.viewOwner.erase(v);
    room.objects.erase(it);
    room.DropOrphanedCalls();
    core_.ToRoom(room, Encode(m), p.actor);
    return {};
}

Verdict Relay::OnRpc(Peer& p, RpcT& m) {
    Room& room = *p.room;
    if (m.name.empty() || !ValidText(m.name, kMaxRpcNameLength)) return "bad remote call name";
    if (m.args.size() > kMaxRpcArgs) return "too many arguments";
    std::vector<WireValue> values;
    for (auto& a : m.args) {
        if (!a) return "missing argument";
        auto v = FromWire(*a);
        if (!v) return "argument of unknown type";
        if (auto* text = std::get_if<std::string>(&*v)) {
            if (text->size() > kMaxStringValue) return "string argument over " + std::to_string(kMaxStringValue) + " bytes";
            if (!ValidUtf8Text(*text)) return "string argument that is not UTF-8 text or has control characters";
        }
        values.push_back(std::move(*v));
    }
    // The false asks for the rule for calls, which lets any member call on a scene view.
    if (!room.MayUse(p.actor, m.view_id, false))
        return "remote call \"" + m.name + "\" on view " + std::to_string(m.view_id) + ", not the sender's";
    m.sender = p.actor;  // the server says who sent it, never the message
    m.timestamp = core_.Now();
    // A named receiver overrides the target. The call goes out marked Others and returns before
    // the switch, so it is never buffered, even if it asked to be.
    if (m.to_actor != 0) {
        auto it = room.players.find(m.to_actor);
        // An empty verdict, because the sender could not know that the receiver had left.
        if (it == room.players.end()) return {};  // gone meanwhile
        m.target = Target::Others;
        core_.SendPacket(*it->second, Encode(m));
        ++core_.counters.relayed;
        return {};
    }
    switch (m.target) {
        case Target::MasterClient: {
            if (room.master == p.actor) return {};  // the master ran it itself
            auto master = room.players.find(room.master);
            if (master != room.players.end()) core_.SendPacket(*master->second, Encode(m));
            ++core_.counters.relayed;
            return {};
        }
        case Target::AllBuffered:
        case Target::OthersBuffered: return Buffer(p, m);
        case Target::All:
        case Target::Others: core_.ToRoom(room, Encode(m), p.actor); return {};
    }
    // Reached when the target sent matches none of the cases.
    return "unknown target";
}

// Keeps a call for joiners and relays it. An older livery that this call replaces leaves the
// buffer first, so its entry and bytes do not count against the new one. A call that cannot be
// kept is not relayed either.
Verdict Relay::Buffer(Peer& p, RpcT& m) {
    Room& room = *p.room;
    LiveryTag livery = LiveryTagOfCall(m.name);
    std::size_t before = room.buffer.size();
    KeepLatestLivery(room.buffer, m.view_id, livery);
    // Recount walks the whole buffer, so it runs only when the size shows that something was
    // dropped.
    if (room.buffer.size() != before) room.Recount();
    if (room.buffer.size() >= core_.options.maxBufferedPerRoom) return "room buffer full";
    auto bytes = Encode(m);
    if (Verdict full = OverBudget(room, p.actor, bytes.size()); !full.empty()) return full;
    room.Keep({p.actor, m.view_id, false, bytes, livery});
    core_.ToRoom(room, bytes, p.actor);
    return {};
}

// Tries the narrowest budget first: sender, room, server. Filling one exactly is allowed: with 900
// of 1000 bytes used, 100 more fit and 101 do not. A sender with nothing buffered has no entry and
// counts as 0.
Verdict Relay::OverBudget(const Room& room, int sender, std::size_t bytes) const {
    const auto& o = core_.options;
    auto mine = room.bufferBytesBy.find(sender);
    if ((mine != room.bufferBytesBy.end() ? mine->second : 0) + bytes > o.maxBufferedBytesPerPlayer)
        return "buffered call refused: the sender's " + std::to_string(o.maxBufferedBytesPerPlayer) + " bytes are used";
    if (room.bufferBytes + bytes > o.maxBufferedBytesPerRoom)
        return "buffered call refused: the room's " + std::to_string(o.maxBufferedBytesPerRoom) + " bytes are used";
    if (core_.BufferedBytes() + bytes > o.maxBufferedBytesTotal)
        return "buffered call refused: the server's " + std::to_string(o.maxBufferedBytesTotal) + " bytes are used";
    return {};
}

Verdict Relay::OnStream(Peer& p, StreamT& m) { return RelayStream(p, m.view_id, m.data, core_.Now()); }

Verdict Relay::OnStream(Peer& p, const Stream& m, double now) {
    // Null when the sender left the field out; it is then relayed as empty data.
    const auto* data = m.data();
    return RelayStream(p, m.view_id(), data ? std::span<const uint8_t>(data->data(), data->size()) : std::span<const uint8_t>(),
                       now);
}

// The server stamps the sender and the time, whatever the message said.
Verdict Relay::RelayStream(Peer& p, int viewId, std::span<const uint8_t> data, double now) {
    // The true asks for the stricter stream rule: on a scene view only the master passes.
    if (!p.room->MayUse(p.actor, viewId, true)) return "stream for view " + std::to_string(viewId) + ", not the sender's";
    // The written bytes sit in the writer's own buffer, which the next stream overwrites.
    core_.ToRoom(*p.room, writer_.Write(viewId, data, p.actor, now), p.actor, kChannelStream);
    return {};
}

}  // namespace kv::server
