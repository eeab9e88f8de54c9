#include "server/rooms/Room.h"

#include <algorithm>

namespace kv::server {

void Room::Add(Peer& p) {
    p.actor = nextActor++;
    if (players.empty()) master = p.actor;
    players[p.actor] = &p;
}

bool Room::Remove(int actor) {
    players.erase(actor);
    // A leaver's objects and buffered calls go with it.
    for (auto it = objects.begin(); it != objects.end();) {
        if (it->second.owner == actor) {
            for (int v = it->second.baseView; v < it->second.baseView + it->second.viewCount; ++v) viewOwner.erase(v);
            it = objects.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(buffer, [&](const Buffered& b) {
        return b.sender == actor || (b.viewId >= wire::kViewsPerActor && !viewOwner.count(b.viewId));
    });
    if (players.empty() || master != actor) return false;
    master = players.begin()->first;  // the longest-present player
    return true;
}

bool Room::MayUse(int actor, int viewId, bool stream) const {
    if (viewId <= 0) return false;
    if (viewId < wire::kViewsPerActor) return !stream || IsMaster(actor);
    auto it = viewOwner.find(viewId);
    return it != viewOwner.end() && it->second == actor;
}

void Room::DropOrphanedCalls() {
    std::erase_if(buffer, [&](const Buffered& b) { return b.viewId >= wire::kViewsPerActor && !viewOwner.count(b.viewId); });
}

}  // namespace kv::server
