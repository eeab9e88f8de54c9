/*
 * Runs the room service over ENet. Start binds the port and opens the shared lobby; each Service
 * call is one round that hands connects and disconnects to Connections and messages to Receive,
 * then does the upkeep, flushes and counts the traffic. RoomServer has no locks and belongs to one
 * thread. RoomServerThread supplies that thread and loops over Service, while other threads reach
 * it only through a stop flag, a copy of the stats and a queue of clock advances.
 */
#include "server/rooms/RoomServer.h"

#include "server/common/RedisClient.h"
#include "server/rooms/Connections.h"
#include "server/rooms/Lobby.h"
#include "server/rooms/MessageTable.h"
#include "server/rooms/Relay.h"
#include "server/rooms/RoomMembership.h"
#include "server/rooms/RoundTimes.h"
#include "server/rooms/ServerCore.h"

#include <enet/enet.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <tuple>
#include <thread>

namespace kv::server {

namespace {
std::once_flag g_roomServerEnetInit;

int SocketBuffer(ENetSocket socket, int option) {
    int bytes = 0;
    socklen_t size = sizeof bytes;
    return getsockopt(socket, SOL_SOCKET, option, &bytes, &size) == 0 ? bytes : 0;
}

// Linux reports twice what was asked (its own bookkeeping on top); less means the kernel capped it.
void SizeSocketBuffers(ENetSocket socket, std::size_t bytes, RoomLog& log) {
    if (bytes == 0) return;
    const int asked = static_cast<int>(std::min<std::size_t>(bytes, 1u << 30));
    enet_socket_set_option(socket, ENET_SOCKOPT_RCVBUF, asked);
    enet_socket_set_option(socket, ENET_SOCKOPT_SNDBUF, asked);
    for (auto [option, name, sysctl] : {std::tuple{SO_RCVBUF, "receive", "net.core.rmem_max"}, {SO_SNDBUF, "send", "net.core.wmem_max"}}) {
        // With 4,194,304 bytes asked for and rmem_max at 212,992, Linux reports 425,984, which is
        // less, so the warning is logged.
        int got = SocketBuffer(socket, option);
        if (got < asked)
            log.Warning("[Server] The UDP socket's {} buffer is {} bytes, not the {} asked for: raise {} (sysctl) so that "
                        "connect bursts and busy moments are not dropped",
                        name, got, asked, sysctl);
    }
}

// ENet counts in 32 bits; the stats keep the whole run.
void TakeTraffic(ENetHost& host, RoomServerStats& counters) {
    counters.bytesSent += host.totalSentData;
    counters.bytesReceived += host.totalReceivedData;
    counters.datagramsSent += host.totalSentPackets;
    counters.datagramsReceived += host.totalReceivedPackets;
    // Zeroed so that the next call adds only what came since: 700 bytes, then 300 more, make 1,000
    // rather than 1,700.
    host.totalSentData = host.totalReceivedData = host.totalSentPackets = host.totalReceivedPackets = 0;
}
}  // namespace

struct RoomServer::Impl {
    // Declared first because the parts below are built on references to it; members are destroyed
    // in reverse order, so it also outlives them.
    ServerCore core;
    Lobby lobby{core};
    RoomMembership rooms{core, lobby};
    Relay relay{core};
    Connections connections{core, lobby, rooms};
    ServerParts parts{core, connections, lobby, rooms, relay};
    RoundTimes roundTimes;
};

RoomServer::RoomServer(RoomServerOptions options) : impl_(std::make_unique<Impl>()) {
    // Copied before the options are moved away, which would leave the log without its sink.
    impl_->core.log.SetSink(options.log);
    impl_->core.options = std::move(options);
}

RoomServer::~RoomServer() { Stop(); }

bool RoomServer::Start(std::string& error) {
    std::call_once(g_roomServerEnetInit, [] { enet_initialize(); });
    ServerCore& core = impl_->core;
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, core.options.bindAddress.c_str()) != 0 &&
        enet_address_set_host(&address, core.options.bindAddress.c_str()) != 0) {
        error = "cannot read the bind address \"" + core.options.bindAddress + "\"";
        return false;
    }
    address.port = core.options.port;
    core.host = enet_host_create(&address, core.options.maxPeers, wire::kEnetChannels, 0, 0);
    if (!core.host) {
        error = "cannot bind UDP port " + std::to_string(core.options.port) + " on " + core.options.bindAddress;
        return false;
    }
    SizeSocketBuffers(core.host->socket, core.options.socketBufferBytes, core.log);
    // With port 0 the system picks one, so the real number is read back from the socket for port()
    // and the log line.
    ENetAddress bound{};
    enet_socket_get_address(core.host->socket, &bound);
    core.port = bound.port;
    core.log.Info("[Server] Rooms served on {}:{} (UDP)", core.options.bindAddress, core.port);
    // The shared lobby's Redis counts the wrong passwords too, so an address pays once across servers.
    std::shared_ptr<RedisClient> redis;
    if (!core.options.registry.redis.empty())
        redis = std::make_shared<RedisClient>(core.options.registry.redis, "Shared password tries",
                                              [&core](ServerLogLevel level, const std::string& text) { core.log.Write(level, text); });
    core.passwordTries = PasswordTries({core.options.passwordFreeTries, core.options.passwordDelay, core.options.passwordDelayMax},
                                       std::move(redis), core.options.registry.prefix);
    impl_->lobby.shared().Start();
    return true;
}

void RoomServer::Service(uint32_t timeoutMs) {
    Impl& s = *impl_;
    ServerCore& core = s.core;
    if (!core.host) return;
    // Called before waiting, so the count of a past flood is logged even if no further fault
    // arrives.
    core.log.FlushFaults(core.Now());
    ENetEvent event;
    int got = enet_host_service(core.host, &event, timeoutMs);
    bool busy = got > 0;
    // Taken after the wait for the first event, so idle time is not in the round's figure.
    double start = SteadySeconds();
    while (got > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: s.connections.OnConnect(event.peer); break;
            case ENET_EVENT_TYPE_DISCONNECT: s.connections.OnDisconnect(event.peer); break;
            case ENET_EVENT_TYPE_RECEIVE: {
                // Without a Peer attached the message is ignored, but the packet is destroyed
                // either way, as ENet hands its ownership to the receiver.
                if (auto* peer = static_cast<Peer*>(event.peer->data))
                    Receive(s.parts, *peer, event.packet->data, event.packet->dataLength, event.channelID);
                enet_packet_destroy(event.packet);
                break;
            }
            default: break;
        }
        // Takes only events already queued and neither waits nor reads the socket, so the round
        // ends even under steady traffic.
        got = enet_host_check_events(core.host, &event);
    }
    // The upkeep runs in idle rounds as well. It precedes the flush, so what it queues leaves in
    // this round, and the flush precedes TakeTraffic, so those datagrams are counted in it.
    s.lobby.Flush();
    s.lobby.SyncShared();
    s.connections.Sweep();
    enet_host_flush(core.host);
    TakeTraffic(*core.host, core.counters);
    if (busy) s.roundTimes.Add((SteadySeconds() - start) * 1000.0);
}

void RoomServer::Stop() {
    ServerCore& core = impl_->core;
    core.log.FlushFaults(core.Now(), true);
    if (!core.host) return;
    // Only queues the goodbye; the service calls below send it.
    for (auto& [e, p] : core.peers) enet_peer_disconnect(e, 0);
    // Give the goodbyes a moment to leave; a peer that does not answer is dropped anyway.
    ENetEvent event;
    for (int i = 0; i < 20 && enet_host_service(core.host, &event, 5) >= 0;)
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        else ++i;
    enet_host_destroy(core.host);
    // Null marks the server as stopped: Service returns at once and a second Stop ends early.
    core.host = nullptr;
    impl_->lobby.shared().Stop();
    core.peers.clear();
    core.rooms.clear();
    core.log.Info("[Server] Stopped");
}

uint16_t RoomServer::port() const { return impl_->core.port; }

RoomServerStats RoomServer::stats() const {
    const ServerCore& core = impl_->core;
    RoomServerStats st = core.counters;
    st.peers = core.peers.size();
    st.players = 0;
    for (auto& [e, p] : core.peers) {
        if (p->admitted) ++st.players;
        if (p->enet && p->state == ConnectionState::AwaitingHello) ++st.pendingHellos;
    }
    st.bufferedBytes = core.BufferedBytes();
    st.rooms = core.rooms.size();
    st.remoteRooms = impl_->lobby.shared().remote().size();
    st.busyRounds = impl_->roundTimes.total();
    st.busyP50Ms = impl_->roundTimes.Percentile(0.50);
    st.busyP99Ms = impl_->roundTimes.Percentile(0.99);
    return st;
}

void RoomServer::AdvanceClock(double seconds) { impl_->core.clockOffset += seconds; }

// The mask maps the number onto eight keys: peer 9 gives 9 & 7 = 1 and so 0x1100, the same Peer as
// number 1.
void RoomServer::FeedForFuzzing(int peer, const uint8_t* data, std::size_t size, bool stream) {
    Impl& s = *impl_;
    // Stand-in keys for peers without a connection; never dereferenced.
    auto* key = reinterpret_cast<ENetPeer*>(static_cast<uintptr_t>(0x1000 + (peer & 7) * 0x100));
    auto it = s.core.peers.find(key);
    Peer& p = it != s.core.peers.end() ? *it->second : s.connections.OnConnect(nullptr, key);
    Receive(s.parts, p, data, size, stream ? wire::kChannelStream : wire::kChannelReliable);
    s.lobby.Flush();
}

// ---------------------------------------------------------------------------------------------
// RoomServerThread

struct RoomServerThread::State {
    RoomServer server;
    std::thread thread;
    std::atomic<bool> stop{false};
    mutable std::mutex statsMutex;
    RoomServerStats stats;
    std::mutex clockMutex;
    double pendingAdvance = 0;
    uint64_t advancesAsked = 0, advancesDone = 0;
    explicit State(RoomServerOptions o) : server(std::move(o)) {}
};

RoomServerThread::RoomServerThread(RoomServerOptions options) : state_(std::make_unique<State>(std::move(options))) {}

RoomServerThread::~RoomServerThread() { Stop(); }

bool RoomServerThread::Start(std::string& error) {
    // Binding happens on the caller's thread, so `error` and port_ are ready before the server's
    // thread exists; from then on only that thread works on `server`.
    if (!state_->server.Start(error)) return false;
    port_ = state_->server.port();
    state_->thread = std::thread([s = state_.get()] {
        while (!s->stop.load()) {
            {
                // The lock is let go before Service, so a caller can queue an advance while a
                // round runs.
                std::lock_guard lock(s->clockMutex);
                if (s->pendingAdvance != 0) s->server.AdvanceClock(s->pendingAdvance);
                s->pendingAdvance = 0;
                s->advancesDone = s->advancesAsked;
            }
            s->server.Service(2);
            std::lock_guard lock(s->statsMutex);
            s->stats = s->server.stats();
        }
        s->server.Stop();
    });
    return true;
}

void RoomServerThread::Stop() {
    if (!state_ || !state_->thread.joinable()) return;
    state_->stop = true;
    state_->thread.join();
}

void RoomServerThread::AdvanceClock(double seconds) {
    uint64_t ticket = 0;
    {
        std::lock_guard lock(state_->clockMutex);
        state_->pendingAdvance += seconds;
        // Two callers asking for 5 and 3 s get tickets 1 and 2; if both are in before the thread
        // looks, it applies 8 s at once, sets advancesDone to 2, and both return.
        ticket = ++state_->advancesAsked;
    }
    for (;;) {
        {
            std::lock_guard lock(state_->clockMutex);
            // Without a running thread nobody would apply the advance, so the call returns and the
            // sum stays pending.
            if (state_->advancesDone >= ticket || !state_->thread.joinable()) return;
        }
        std::this_thread::yield();
    }
}

RoomServerStats RoomServerThread::stats() const {
    // A copy from the end of the last round, all zeros before the first.
    std::lock_guard lock(state_->statsMutex);
    return state_->stats;
}

}  // namespace kv::server
