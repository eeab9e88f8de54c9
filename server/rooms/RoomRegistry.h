#pragma once
// The lobby that several kestrovan-server processes share through Redis. Every server keeps an
// entry per room it hosts (its own address, player counts, flags, lobby properties and a
// heartbeat stamp from its clock) and one for itself (players online); each reads the others'.
// A room name belongs to one server at a time: the first to claim it while no live entry has it.
//
// Readers drop entries whose stamp is older than `staleAfter` seconds, so a server that stopped
// without a goodbye leaves the lobby within that time; Redis forgets the keys after
// `keyLifetime` seconds without a heartbeat, as the backstop.
//
// Redis down or unreachable: one log line, and the calls do nothing (the server then serves
// its own rooms alone) until a later attempt reaches it again. Calls block for at most the
// command timeout (Redis is expected on the same network).
#include "protocol/Wire.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct redisContext;

namespace kv::server {

struct RegistryOptions {
    std::string redis;                   ///< "host:port" of the Redis server; empty: no shared lobby
    std::string prefix = "kestrovan:";   ///< key prefix, so that several lobbies can share one Redis
    std::string publicAddress;           ///< "host:port" players reach this server at; empty: worked out
    double heartbeat = 1.0;              ///< seconds between two heartbeats
    double staleAfter = 5.0;             ///< seconds after which a silent server's entries are ignored
    int keyLifetime = 15;                ///< seconds Redis keeps an entry without a heartbeat
    int timeoutMs = 200;                 ///< connect and command timeout
    double retryAfter = 5.0;             ///< seconds between two attempts to reach an unreachable Redis
};

/// A room as the shared lobby lists it.
struct RegistryRoom {
    std::string name;
    std::string server;  ///< "host:port" of the server hosting it
    int players = 0;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    bool isProtected = false;
    std::map<std::string, wire::WireValue> props;  ///< the lobby's properties
    double stamp = 0;                              ///< the host's clock at its last heartbeat, seconds

    bool operator==(const RegistryRoom& o) const {
        return name == o.name && server == o.server && players == o.players && maxPlayers == o.maxPlayers &&
               isOpen == o.isOpen && isVisible == o.isVisible && isProtected == o.isProtected && props == o.props;
    }
};

/// What the other servers publish.
struct RegistryView {
    std::vector<RegistryRoom> rooms;
    int playersOnline = 0;  ///< on the other live servers
};

enum class ClaimResult { Claimed, TakenElsewhere, Unreachable };

class RoomRegistry {
public:
    using LogFn = std::function<void(bool warning, const std::string&)>;
    /// `self` is this server's "host:port" as players reach it.
    RoomRegistry(RegistryOptions options, std::string self, LogFn log);
    ~RoomRegistry();
    RoomRegistry(const RoomRegistry&) = delete;
    RoomRegistry& operator=(const RoomRegistry&) = delete;

    const std::string& self() const { return self_; }
    const RegistryOptions& options() const { return options_; }

    /// Takes `room.name` for this server (and publishes the entry).
    ClaimResult Claim(const RegistryRoom& room, double now);
    /// The heartbeat: refreshes the entries of every room this server hosts and its own. A room
    /// another server took meanwhile (this one was silent too long) is named in `lost`.
    void Publish(const std::vector<RegistryRoom>& rooms, int playersOnline, double now, std::vector<std::string>& lost);
    /// Drops this server's entry for a room that closed.
    void Remove(const std::string& name);
    /// Drops every entry of this server (on shutdown).
    void RemoveAll(const std::vector<std::string>& names);
    /// The live rooms and players of the other servers; nothing when Redis cannot be reached.
    RegistryView Others(double now);

    bool reachable() const { return context_ != nullptr; }

private:
    bool Ready(double now);
    void Lost(const std::string& what);
    std::string Key(const std::string& kind, const std::string& name) const;
    std::string Encode(const RegistryRoom& room, double now) const;

    RegistryOptions options_;
    std::string self_;
    LogFn log_;
    std::string host_;
    int port_ = 0;
    redisContext* context_ = nullptr;
    double nextAttempt_ = 0;
    bool warned_ = false;
};

}  // namespace kv::server
