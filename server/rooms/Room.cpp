/*
 * Keeps a room's players, objects, view owners and buffer in step with each other. Add and Remove
 * change `players` and `seats` together, and entries that leave the buffer are followed by
 * Recount, so that the byte totals Keep adds to stay true.
 */
#include "server/rooms/Room.h"

#include <algorithm>

namespace kv::server {

void Room::Add(Peer& p) {
    p.actor = nextActor++;
    // Has to be asked before the insertion below, after which the room is no longer empty.
    if (players.empty()) master = p.actor;
    players[p.actor] = &p;
    seats.emplace_back(p.actor, p.enet);  // actor numbers only grow: the order holds
}

bool Room::Remove(int actor) {
    players.erase(actor);
    std::erase_if(seats, [&](const auto& seat) { return seat.first == actor; });
    // A leaver's objects and buffered calls go with it.
    for (auto it = objects.begin(); it != objects.end();) {
        if (it->second.owner == actor) {
            for (int v = it->second.baseView; v < it->second.baseView + it->second.viewCount; ++v) viewOwner.erase(v);
            it = objects.erase(it);
        } else {
            ++it;
        }
    }
    // Runs after the loop above has cleared the leaver's views, so other members' calls on those
    // views go as well. Their calls on scene views stay.
    std::erase_if(buffer, [&](const Buffered& b) {
        return b.sender == actor || (b.viewId >= wire::kViewsPerActor && !viewOwner.count(b.viewId));
    });
    Recount();
    if (players.empty() || master != actor) return false;
    // Actor numbers grow and the map is sorted by them: when master 2 leaves 5 and 7 behind, 5
    // takes over.
    master = players.begin()->first;  // the longest-present player
    return true;
}

bool Room::MayUse(int actor, int viewId, bool stream) const {
    if (viewId <= 0) return false;
    // Ids below kViewsPerActor are scene views, which have no entry in `viewOwner`.
    if (viewId < wire::kViewsPerActor) return !stream || IsMaster(actor);
    auto it = viewOwner.find(viewId);
    return it != viewOwner.end() && it->second == actor;
}

void Room::DropOrphanedCalls() {
    std::erase_if(buffer, [&](const Buffered& b) { return b.viewId >= wire::kViewsPerActor && !viewOwner.count(b.viewId); });
    Recount();
}

void Room::Keep(Buffered b) {
    // Counted before the move below, which takes the packet out of `b`.
    bufferBytes += b.packet.size();
    bufferBytesBy[b.sender] += b.packet.size();
    buffer.push_back(std::move(b));
}

void Room::Recount() {
    bufferBytes = 0;
    // Starting from an empty map also drops senders who have nothing left in the buffer.
    bufferBytesBy.clear();
    for (const auto& b : buffer) {
        bufferBytes += b.packet.size();
        bufferBytesBy[b.sender] += b.packet.size();
    }
    // A flood that was dropped should not keep its memory for the room's life.
    if (buffer.capacity() > 2 * buffer.size() + 64) buffer.shrink_to_fit();
}

std::size_t Room::ObjectsOf(int actor) const {
    std::size_t n = 0;
    for (const auto& [id, o] : objects) n += o.owner == actor;
    return n;
}

}  // namespace kv::server
