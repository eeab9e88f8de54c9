#include "server/rooms/SharedLobby.h"

#include "protocol/Address.h"
#include "server/rooms/WireFields.h"

#include <unistd.h>

namespace kv::server {

using namespace kv::wire;

void SharedLobby::Start() {
    if (core_.options.registry.redis.empty()) return;
    ServerCore* core = &core_;
    registry_ = std::make_unique<RoomRegistry>(core_.options.registry, PublicAddress(),
                                               [core](bool warning, const std::string& line) {
                                                   core->log.Write(warning ? ServerLogLevel::Warning : ServerLogLevel::Info, line);
                                               });
    nextHeartbeat_ = 0;
    Sync();  // nobody is in the lobby yet: what changed needs no telling
}

void SharedLobby::Stop() {
    if (!registry_) return;
    std::vector<std::string> names;
    for (auto& [name, room] : core_.rooms) names.push_back(name);
    registry_->RemoveAll(names);
    registry_.reset();
    remote_.clear();
}

RegistryRoom SharedLobby::Registered(const Room& room) const {
    RegistryRoom r;
    r.name = room.name;
    r.players = static_cast<int>(room.players.size());
    r.maxPlayers = room.maxPlayers;
    r.isOpen = room.isOpen;
    r.isVisible = room.isVisible;
    r.isProtected = !room.password.empty();
    for (auto& [k, v] : room.props)
        if (room.lobbyKeys.count(k)) r.props[k] = v;
    return r;
}

std::unique_ptr<RoomEntryT> SharedLobby::Entry(const RegistryRoom& r, bool removed) {
    auto e = std::make_unique<RoomEntryT>();
    e->name = r.name;
    e->removed = removed;
    e->players = removed ? 0 : static_cast<uint8_t>(r.players);
    e->max_players = static_cast<uint8_t>(r.maxPlayers);
    e->is_open = r.isOpen;
    e->is_visible = r.isVisible;
    e->is_protected = r.isProtected;
    e->server = r.server;
    if (!removed)
        for (auto& [k, v] : r.props) e->props.push_back(MakeProperty(k, v));
    return e;
}

bool SharedLobby::Claim(const Room& room) {
    if (!registry_) return true;
    if (remote_.count(room.name)) return false;
    RegistryRoom r = Registered(room);
    r.players = 1;  // its creator, entering now
    return registry_->Claim(r, core_.WallNow()) != ClaimResult::TakenElsewhere;
}

void SharedLobby::Remove(const std::string& name) {
    if (registry_) registry_->Remove(name);
}

std::vector<std::unique_ptr<RoomEntryT>> SharedLobby::Sync() {
    std::vector<std::unique_ptr<RoomEntryT>> entries;
    if (!registry_) return entries;
    double now = core_.WallNow();
    if (now < nextHeartbeat_) return entries;
    nextHeartbeat_ = now + registry_->options().heartbeat;
    std::vector<RegistryRoom> mine;
    for (auto& [name, room] : core_.rooms) mine.push_back(Registered(*room));
    std::size_t online = 0;
    for (auto& [e, p] : core_.peers) online += p->admitted;
    std::vector<std::string> lost;
    registry_->Publish(mine, static_cast<int>(online), now, lost);
    for (auto& name : lost)
        core_.log.Warning("[Server] Shared lobby: another server took the name of room \"{}\" while this one was silent; "
                          "the room stays here, unlisted",
                          name);
    RegistryView view = registry_->Others(now);
    remotePlayersOnline_ = view.playersOnline;
    std::map<std::string, RegistryRoom> next;
    for (auto& r : view.rooms)
        if (!core_.rooms.count(r.name)) next[r.name] = std::move(r);
    for (auto& [name, r] : next) {
        auto it = remote_.find(name);
        bool was = it != remote_.end() && Listable(it->second);
        if (Listable(r) && (!was || !(it->second == r))) entries.push_back(Entry(r, false));
        else if (!Listable(r) && was) entries.push_back(Entry(r, true));
    }
    for (auto& [name, r] : remote_)
        if (!next.count(name) && Listable(r)) entries.push_back(Entry(r, true));
    remote_ = std::move(next);
    return entries;
}

std::string SharedLobby::PublicAddress() const {
    const std::string& configured = core_.options.registry.publicAddress;
    std::string host;
    int p = 0;
    if (wire::SplitHostPort(configured, host, p)) return configured;
    host = configured;
    if (host.empty()) {
        host = core_.options.bindAddress;
        if (host.empty() || host == "0.0.0.0" || host == "::") {
            char name[256] = {};
            host = gethostname(name, sizeof name - 1) == 0 ? name : "localhost";
        }
    }
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return host + ":" + std::to_string(core_.port);
}

}  // namespace kv::server
