#pragma once
// kestrovan-server's room service on ENet: the lobby and its room list, rooms with properties,
// capacity and a master client, networked objects, relayed state streams and remote calls, and
// the ordered buffer of buffered calls that late joiners receive. Its parts, each a file of its
// own here: Connections (a connection's life, one state each), MessageTable (which messages each
// state accepts, and their handlers), Lobby and SharedLobby, RoomMembership, Relay, PeerLimits.
//
// The server is the authority: it checks room passwords itself and never publishes them, stamps
// the real sender on everything it relays, lets only an object's owner stream it or call through
// it (scene views: any member calls, only the master streams), lets only the master kick or change
// the room, bounds every message and rate-limits every peer. A peer whose messages keep failing
// those checks is disconnected.
//
// Single-threaded: Service() and everything else run on the thread that owns the server.
#include "server/common/ServerLog.h"
#include "server/rooms/RoomRegistry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kv::server {

struct RoomServerOptions {
    std::string bindAddress = "127.0.0.1";  ///< "0.0.0.0" or "::" to serve a network
    uint16_t port = 0;                       ///< UDP port; 0 picks a free one
    std::size_t maxPeers = 2048;             ///< connections at once (ENet keeps about 0.5 KiB for each, used or not)
    /// The UDP socket's receive and send buffers, bytes. A connect burst, or a moment the
    /// service loop is not scheduled, waits here instead of being dropped: 4 MiB holds several
    /// thousand small datagrams, 2,048 players' connects or 0.1 s of their streams. The kernel
    /// caps it at net.core.rmem_max and wmem_max (the server warns when it did); 0 keeps ENet's own.
    std::size_t socketBufferBytes = 4u << 20;
    uint8_t maxPlayersPerRoom = 16;          ///< a room asking for more (or for 0) gets this
    std::string appId;                       ///< when set, clients must name it in their hello
    /// When set, a hello must carry a session ticket signed with it (server/accounts/SessionToken.h)
    /// and the player is named as the ticket says; never logged.
    std::string accountSecret;
    bool allowGuests = false;                ///< with a secret: a hello without a valid ticket joins under its own name
    /// When set, a signed ticket must also be its account's current one (the account service
    /// beside this server checks its generation), so a rename or an unlink ends the old tickets
    /// here too. Called on the server's thread; must be safe to call from it.
    std::function<bool(const std::string& token, int64_t nowUnix, std::string& why)> currentTicket;
    uint32_t timeoutMinimumMs = 1000;        ///< silent peer: dropped after at most timeoutMaximumMs
    uint32_t timeoutMaximumMs = 2500;
    uint32_t pingIntervalMs = 500;
    double helloTimeout = 1.0;               ///< seconds a connection may stay without a hello
    /// Connections that have not said hello yet, server-wide: the oldest is dropped for a newer
    /// one, so idle connections never hold the slots that players with tickets need.
    std::size_t maxPendingHellos = 32;
    std::size_t maxPendingPerAddress = 4;    ///< of those, from one address
    std::size_t maxPeersPerAddress = 64;     ///< connections from one address at once (players behind one router)
    /// Wrong room passwords from one address: after passwordFreeTries each one makes the next try
    /// wait, from passwordDelay seconds doubling up to passwordDelayMax.
    int passwordFreeTries = 3;
    double passwordDelay = 4.0;
    double passwordDelayMax = 60.0;
    int faultLimit = 10;                     ///< faulty messages before a peer is disconnected
    double messageRate = 100.0;              ///< reliable messages per second and peer (token bucket)
    double messageBurst = 200.0;
    double streamRate = 80.0;                ///< stream messages per second and peer
    double streamBurst = 160.0;
    std::size_t maxBufferedPerRoom = 20000;  ///< buffered calls a room keeps; more are refused
    std::size_t maxBufferedBytesPerRoom = 4u << 20;    ///< bytes of buffered calls a room keeps
    std::size_t maxBufferedBytesPerPlayer = 1u << 20;  ///< of those, one player's
    std::size_t maxBufferedBytesTotal = 64u << 20;     ///< of every room together
    std::size_t maxObjectsPerPlayer = 4;     ///< networked objects one player may have in a room
    std::size_t maxObjectsPerRoom = 64;
    RegistryOptions registry;                ///< the lobby shared with other servers (Redis); off when empty
    /// Receives the server's log lines (the same sink as the HTTP side's); stderr when empty.
    ServerLogSink log;
};

struct RoomServerStats {
    std::size_t peers = 0;
    std::size_t players = 0;     ///< peers past their hello
    std::size_t rooms = 0;
    uint64_t relayed = 0;        ///< packets sent on to other players
    uint64_t dropped = 0;        ///< messages refused (malformed, forged, over a bound or a rate)
    uint64_t disconnectedForFaults = 0;
    std::size_t remoteRooms = 0;  ///< rooms of other servers the shared lobby lists
    uint64_t busyRounds = 0;      ///< service rounds that handled at least one event
    double busyP50Ms = 0;         ///< time such a round took, receipt to flush (ms)
    double busyP99Ms = 0;
    std::size_t bufferedBytes = 0;  ///< bytes the rooms' buffers hold, every room together
    std::size_t pendingHellos = 0;  ///< connections that have not said hello
    uint64_t bytesSent = 0;         ///< UDP payload the server sent, ENet's headers included
    uint64_t bytesReceived = 0;
    uint64_t datagramsSent = 0;     ///< UDP datagrams the server has sent (ENet's 32-bit counts, kept in 64 bits)
    uint64_t datagramsReceived = 0;
};

class RoomServer {
public:
    explicit RoomServer(RoomServerOptions options = {});
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    /// Binds the UDP port. False (and `error` says why) when it cannot.
    [[nodiscard]] bool Start(std::string& error);
    /// Handles what arrived, waiting up to `timeoutMs` for the first event.
    void Service(uint32_t timeoutMs);
    /// Tells every peer goodbye and closes the port.
    void Stop();

    uint16_t port() const;
    RoomServerStats stats() const;
    /// Moves the server's clock on (seconds), as if that much time had passed: for tests.
    void AdvanceClock(double seconds);
    /// Hands `size` bytes to the message reader as if peer `peer` (0 to 7, made on first use,
    /// with no connection behind it) had sent them on the reliable or the stream channel: for
    /// the fuzz target, which needs no socket.
    void FeedForFuzzing(int peer, const uint8_t* data, std::size_t size, bool stream);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

/// A RoomServer serving on its own thread, as the game embeds it.
class RoomServerThread {
public:
    explicit RoomServerThread(RoomServerOptions options = {});
    ~RoomServerThread();  ///< stops the server and joins the thread
    [[nodiscard]] bool Start(std::string& error);
    void Stop();
    uint16_t port() const { return port_; }
    RoomServerStats stats() const;
    /// Moves the server's clock on, as RoomServer's does; returns once the server thread has.
    void AdvanceClock(double seconds);

private:
    struct State;
    std::unique_ptr<State> state_;
    uint16_t port_ = 0;
};

}  // namespace kv::server
