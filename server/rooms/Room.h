#pragma once
// One room: its settings and properties, its players in the order they came (the master client
// among them), its networked objects with their owners, and the ordered buffer of instantiations
// and buffered calls that a joiner is given.
#include "server/rooms/LiveryBuffer.h"
#include "server/rooms/Peer.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kv::server {

struct Object {
    int owner = 0;
    int baseView = 0;
    int viewCount = 1;
};

/// One entry of a room's ordered buffer: an instantiation or a buffered call, ready to send.
struct Buffered {
    int sender = 0;
    int viewId = 0;     ///< the call's view, or the object's first view
    bool instantiate = false;
    std::vector<uint8_t> packet;
    LiveryTag livery;   ///< a livery chunk or default call: a newer livery of the view replaces it
};

struct Room {
    std::string name;
    uint8_t maxPlayers = 16;
    bool isOpen = true;
    bool isVisible = true;
    std::string password;
    Props props;
    std::set<std::string> lobbyKeys;
    std::map<int, Peer*> players;  ///< by actor number: the room's order
    /// The same players' connections side by side, in the same order: what a relay walks.
    std::vector<std::pair<int, ENetPeer*>> seats;
    int master = 0;
    int nextActor = 1;
    std::map<int, Object> objects;  ///< by first view id
    std::map<int, int> viewOwner;   ///< every networked view id → owner
    std::vector<Buffered> buffer;
    std::size_t bufferBytes = 0;             ///< bytes of `buffer`'s packets
    std::map<int, std::size_t> bufferBytesBy;  ///< of those, by sender
    bool listed = false;            ///< the lobby was last told it exists

    bool Listable() const { return isVisible && isOpen && !players.empty(); }
    bool IsMaster(int actor) const { return master == actor; }
    /// Gives `p` the next actor number (the master's, when the room was empty).
    void Add(Peer& p);
    /// Takes `actor` out with its objects and buffered calls. True when it was the master and the
    /// longest-present player is the master now.
    bool Remove(int actor);
    /// Only an object's owner may call through or stream its views; scene views: any member
    /// calls, only the master streams.
    bool MayUse(int actor, int viewId, bool stream) const;
    /// Drops the buffered calls of networked views nobody owns any more.
    void DropOrphanedCalls();
    /// Appends to the buffer, counting its bytes.
    void Keep(Buffered b);
    /// Counts the buffer's bytes again after entries left it, and gives back what it no longer uses.
    void Recount();
    std::size_t ObjectsOf(int actor) const;
};

}  // namespace kv::server
