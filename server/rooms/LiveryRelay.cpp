/*
 * Takes one livery chunk from its sender through the checks into the room's buffer and out to the
 * room. A non-empty verdict refuses the chunk before it is kept or sent on.
 */
#include "server/rooms/LiveryRelay.h"

namespace kv::server {

Verdict RelayLiveryChunk(ServerCore& core, const Relay& relay, Peer& p, wire::LiveryChunkT& m) {
    Room& room = *p.room;
    // A livery belongs to a player's truck: scene views have none.
    auto owner = room.viewOwner.find(m.view_id);
    if (owner == room.viewOwner.end() || owner->second != p.actor)
        return "livery chunk on view " + std::to_string(m.view_id) + ", not the sender's";
    std::string why;
    auto tag = ReadLiveryChunk(m.data, why);
    if (!tag) return why;
    // KeepLatestLivery may remove older entries, which shows only in the buffer's size; the room
    // recounts before the budget check below.
    std::size_t before = room.buffer.size();
    bool fits = KeepLatestLivery(room.buffer, m.view_id, *tag);
    if (room.buffer.size() != before) room.Recount();
    if (!fits) return "livery chunk beyond the size of its picture";
    if (room.buffer.size() >= core.options.maxBufferedPerRoom) return "room buffer full";
    // Encoding consumes the message, so its tag is read before this, and the view id kept below
    // comes from the owner entry.
    auto bytes = wire::Encode(std::move(m));
    if (Verdict full = relay.OverBudget(room, p.actor, bytes.size()); !full.empty()) return full;
    room.Keep({p.actor, owner->first, false, bytes, *tag});
    core.ToRoom(room, bytes, p.actor);
    return {};
}

}  // namespace kv::server
