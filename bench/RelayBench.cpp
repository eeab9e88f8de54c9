// The room relay beside its anchor, on loopback in this process: 64 rooms of 16 bots, each bot
// streaming a truck pose (the game's 41 bytes, its send time in the first 8) at 20 Hz.
//
// BM_AnchorEnetRelay: the least a relay on ENet can do. A bot's first reliable packet names its
// room; each stream packet it sends goes on to the other 15 of that room as one ENetPacket
// shared by the 15 sends, the same size as what our server relays.
// BM_RoomServerRelay: our RoomServer, serviced on its own thread as kestrovan-server services it,
// its bots the game's RoomClient (hello, room, truck, stream), its limits raised for one machine.
//
// Both report `ns_per_message` (the server thread's CPU time per message handed to a recipient),
// `p50_ms`/`p99_ms` (send to arrival, read by the bots) and `per_datagram` (messages a datagram
// carries). When the process may use two or more CPUs the server thread takes the first alone
// and the bots the others: run it under `taskset -c 8-14` or so.
#include "protocol/Wire.h"
#include "server/rooms/RoomServer.h"
#include "services/net/RoomClient.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv {
namespace {

using RelayClock = std::chrono::steady_clock;

constexpr int kRelayRooms = 64;
constexpr int kRelayPlayers = 16;
constexpr int kRelayRate = 20;          // stream messages a second and bot
constexpr int kRelayBotThreads = 12;
constexpr double kRelayWarmUp = 1.0;    // seconds of streaming before the window
constexpr std::size_t kPoseBytes = 41;  // the truck stream: 4 inputs, a position, a rotation, a flag

int64_t RelayNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(RelayClock::now().time_since_epoch()).count();
}

int64_t ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

/// The CPUs this process may use: the server thread gets the first, the bots the rest.
struct RelayCpus {
    std::vector<int> cpus;
    RelayCpus() {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &set)) cpus.push_back(c);
    }
    bool split() const { return cpus.size() >= 2; }
    void PinServer() const {
        pthread_setname_np(pthread_self(), "relay-server");
        if (split()) Pin(cpus.begin(), cpus.begin() + 1);
    }
    void PinBots() const {
        if (split()) Pin(cpus.begin() + 1, cpus.end());
    }
    static void Pin(std::vector<int>::const_iterator from, std::vector<int>::const_iterator to) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (auto it = from; it != to; ++it) CPU_SET(*it, &set);
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    }
};

/// What the server thread reads of itself at the window's two ends.
struct ServerMark {
    int64_t cpuNs = 0;
    uint64_t relayed = 0;
    uint64_t datagrams = 0;
    uint64_t rounds = 0;  // service rounds that handled something
};

/// The window, driven from the benchmark's thread and read by the server thread between rounds.
struct RelayWindow {
    std::atomic<int> asked{0};  // 1: mark the start, 2: mark the end
    std::atomic<int> done{0};
    std::atomic<bool> measuring{false};
    std::atomic<bool> stop{false};
    ServerMark start, end;

    /// Called by the server thread after each round.
    void Serve(const std::function<ServerMark()>& mark) {
        int a = asked.load(std::memory_order_acquire);
        if (a == done.load(std::memory_order_relaxed)) return;
        (a == 1 ? start : end) = mark();
        done.store(a, std::memory_order_release);
    }
    void Mark(int which) {
        asked.store(which, std::memory_order_release);
        while (done.load(std::memory_order_acquire) != which && !stop) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
};

/// A bot as the load threads drive it: send a pose, poll what came.
struct RelayBot {
    virtual ~RelayBot() = default;
    virtual void SendPose(int64_t stampNs) = 0;
    virtual void Poll() = 0;
    std::vector<int64_t>* latencies = nullptr;
    const std::atomic<bool>* measuring = nullptr;
    uint64_t received = 0;
    void Arrived(const uint8_t* data, std::size_t size) {
        if (size < sizeof(int64_t) || !measuring->load(std::memory_order_relaxed)) return;
        int64_t sent = 0;
        std::memcpy(&sent, data, sizeof sent);
        latencies->push_back(RelayNowNs() - sent);
        ++received;
    }
};

template <class F>
bool PollUntil(std::vector<std::unique_ptr<RelayBot>>& bots, F done, double seconds) {
    auto end = RelayClock::now() + std::chrono::duration<double>(seconds);
    while (RelayClock::now() < end) {
        for (auto& b : bots) b->Poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

double RelayPercentile(std::vector<int64_t>& v, double p) {
    if (v.empty()) return 0;
    std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
    return static_cast<double>(v[i]) / 1e6;
}

/// Streams every bot at the rate from the bot threads (a room's bots on one thread, the threads'
/// ticks spread over the period as real players' are), opens the window after the warm-up, and
/// reports the window's figures.
void StreamAndReport(benchmark::State& state, std::vector<std::unique_ptr<RelayBot>>& bots, RelayWindow& window,
                     const RelayCpus& cpus) {
    const double seconds = static_cast<double>(state.range(0));
    std::vector<std::vector<int64_t>> perThread(kRelayBotThreads);
    std::atomic<bool> streaming{true};
    auto begin = RelayClock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < kRelayBotThreads; ++t)
        workers.emplace_back([&, t] {
            cpus.PinBots();
            auto& mine = perThread[static_cast<std::size_t>(t)];
            mine.reserve(1 << 20);
            std::vector<RelayBot*> share;
            for (std::size_t i = 0; i < bots.size(); ++i)
                if (static_cast<int>(i / kRelayPlayers) % kRelayBotThreads == t) {
                    bots[i]->latencies = &mine;
                    bots[i]->measuring = &window.measuring;
                    share.push_back(bots[i].get());
                }
            auto period = std::chrono::duration_cast<RelayClock::duration>(std::chrono::duration<double>(1.0 / kRelayRate));
            auto next = begin + period * t / kRelayBotThreads;
            while (streaming.load(std::memory_order_relaxed)) {
                if (RelayClock::now() >= next) {
                    next += period;
                    for (RelayBot* b : share) b->SendPose(RelayNowNs());
                }
                for (RelayBot* b : share) b->Poll();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    std::this_thread::sleep_for(std::chrono::duration<double>(kRelayWarmUp));
    window.Mark(1);
    window.measuring = true;
    auto t0 = RelayClock::now();
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    window.measuring = false;
    window.Mark(2);
    double elapsed = std::chrono::duration<double>(RelayClock::now() - t0).count();
    streaming = false;
    for (auto& w : workers) w.join();

    std::vector<int64_t> all;
    for (auto& v : perThread) all.insert(all.end(), v.begin(), v.end());
    uint64_t relayed = window.end.relayed - window.start.relayed;
    uint64_t datagrams = window.end.datagrams - window.start.datagrams;
    double expected = kRelayRooms * kRelayPlayers * (kRelayPlayers - 1) * kRelayRate * elapsed;
    state.SetIterationTime(elapsed);
    state.counters["ns_per_message"] =
        relayed ? static_cast<double>(window.end.cpuNs - window.start.cpuNs) / static_cast<double>(relayed) : 0;
    state.counters["p50_ms"] = RelayPercentile(all, 0.50);
    state.counters["p99_ms"] = RelayPercentile(all, 0.99);
    state.counters["per_datagram"] = datagrams ? static_cast<double>(relayed) / static_cast<double>(datagrams) : 0;
    uint64_t rounds = window.end.rounds - window.start.rounds;
    state.counters["per_round"] = rounds ? static_cast<double>(relayed) / static_cast<double>(rounds) : 0;
    state.counters["delivered_pct"] = 100.0 * static_cast<double>(all.size()) / expected;
    state.SetLabel(cpus.split() ? "server on cpu " + std::to_string(cpus.cpus[0]) : "unpinned");
}

/// The relayed stream message's size on our wire: what the anchor's bots send.
std::size_t RelayedPoseSize() {
    wire::StreamT m;
    m.view_id = 16001;
    m.data.assign(kPoseBytes, 0xab);
    m.sender = 16;
    m.timestamp = 12345.678;
    return wire::Encode(std::move(m)).size();
}

// ---------------------------------------------------------------------------------------------
// The anchor

struct AnchorBot final : RelayBot {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;
    int room = 0;
    std::vector<uint8_t> pose;

    AnchorBot(uint16_t port, int r, std::size_t size) : room(r), pose(size, 0) {
        host = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        if (host) peer = enet_host_connect(host, &address, 2, 0);
    }
    ~AnchorBot() override {
        if (host) enet_host_destroy(host);
    }
    void SendPose(int64_t stampNs) override {
        if (!connected) return;
        std::memcpy(pose.data(), &stampNs, sizeof stampNs);
        ENetPacket* packet = enet_packet_create(pose.data(), pose.size(), 0);
        if (enet_peer_send(peer, 1, packet) != 0) enet_packet_destroy(packet);
    }
    void Poll() override {
        if (!host) return;
        ENetEvent event;
        int got = enet_host_service(host, &event, 0);
        while (got > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                connected = true;
                enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
                uint32_t r = static_cast<uint32_t>(room);
                enet_peer_send(peer, 0, enet_packet_create(&r, sizeof r, ENET_PACKET_FLAG_RELIABLE));
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                Arrived(event.packet->data, event.packet->dataLength);
                enet_packet_destroy(event.packet);
            }
            got = enet_host_check_events(host, &event);
        }
        enet_host_flush(host);
    }
};

/// Rooms of peers; a stream packet goes on to the rest of its sender's room in one shared packet.
struct AnchorServer {
    ENetHost* host = nullptr;
    std::vector<std::vector<ENetPeer*>> rooms = std::vector<std::vector<ENetPeer*>>(kRelayRooms);
    uint64_t relayed = 0;
    uint64_t rounds = 0;

    void Receive(ENetEvent& event) {
        ENetPacket* in = event.packet;
        if (event.channelID == 0 && in->dataLength == sizeof(uint32_t)) {
            uint32_t r = 0;
            std::memcpy(&r, in->data, sizeof r);
            if (r < rooms.size()) {
                rooms[r].push_back(event.peer);
                event.peer->data = &rooms[r];
            }
        } else if (event.channelID == 1 && event.peer->data) {
            auto& room = *static_cast<std::vector<ENetPeer*>*>(event.peer->data);
            ENetPacket* out = enet_packet_create(in->data, in->dataLength, 0);
            for (ENetPeer* p : room)
                if (p != event.peer && enet_peer_send(p, 1, out) == 0) ++relayed;
            if (out->referenceCount == 0) enet_packet_destroy(out);
        }
        enet_packet_destroy(in);
    }
    void Run(RelayWindow& window) {
        while (!window.stop.load(std::memory_order_relaxed)) {
            ENetEvent event;
            int got = enet_host_service(host, &event, 2);
            rounds += got > 0;
            while (got > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT)
                    enet_peer_throttle_configure(event.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
                else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    Receive(event);
                got = enet_host_check_events(host, &event);
            }
            enet_host_flush(host);
            window.Serve([&] { return ServerMark{ThreadCpuNs(), relayed, host->totalSentPackets, rounds}; });
        }
    }
};

void BM_AnchorEnetRelay(benchmark::State& state) {
    enet_initialize();
    RelayCpus cpus;
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = 0;
    AnchorServer server;
    server.host = enet_host_create(&address, kRelayRooms * kRelayPlayers + 64, 2, 0, 0);
    if (!server.host) return state.SkipWithError("cannot bind the anchor's port");
    ENetAddress bound{};
    enet_socket_get_address(server.host->socket, &bound);
    RelayWindow window;
    std::thread serving([&] {
        cpus.PinServer();
        server.Run(window);
    });
    std::vector<std::unique_ptr<RelayBot>> bots;
    const std::size_t size = RelayedPoseSize();
    for (int r = 0; r < kRelayRooms; ++r)
        for (int p = 0; p < kRelayPlayers; ++p) bots.push_back(std::make_unique<AnchorBot>(bound.port, r, size));
    bool ready = PollUntil(bots, [&] {
        return std::all_of(bots.begin(), bots.end(), [](auto& b) { return static_cast<AnchorBot&>(*b).connected; });
    }, 30);
    PollUntil(bots, [] { return false; }, 0.5);  // the room packets arrive
    if (ready) StreamAndReport(state, bots, window, cpus);
    window.stop = true;
    serving.join();
    bots.clear();
    enet_host_destroy(server.host);
    if (!ready) state.SkipWithError("not every anchor bot connected");
}
BENCHMARK(BM_AnchorEnetRelay)->Arg(5)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Our server

struct RoomBot final : RelayBot, RoomEvents {
    std::unique_ptr<RoomClient> client;
    bool connected = false, inRoom = false, failed = false;
    int actor = 0;
    Bytes pose = Bytes(kPoseBytes, 0);

    explicit RoomBot(uint16_t port, const std::string& nick) {
        RoomClientOptions o;
        o.port = port;
        o.nickName = nick;
        client = std::make_unique<RoomClient>(o, *this);
    }
    void SendPose(int64_t stampNs) override {
        std::memcpy(pose.data(), &stampNs, sizeof stampNs);
        client->Stream(actor * wire::kViewsPerActor + 1, pose);
    }
    void Poll() override { client->Poll(); }

    void OnConnected(int) override { connected = true; }
    void OnDisconnected(DisconnectCause) override { failed = true; }
    void OnRoomFailed(bool, RoomError, const std::string&) override { failed = true; }
    void OnRoomJoined(const Room&, int a) override {
        inRoom = true;
        actor = a;
    }
    void OnRoomLeft() override { inRoom = false; }
    void OnStream(int, int, const Bytes& data, double) override { Arrived(data.data(), data.size()); }
};

void BM_RoomServerRelay(benchmark::State& state) {
    RelayCpus cpus;
    server::RoomServerOptions options;
    options.log = [](server::ServerLogLevel, const std::string&) {};
    // One machine holds every bot: the per-address caps would take it for a flood.
    options.maxPeers = kRelayRooms * kRelayPlayers + 64;
    options.maxPeersPerAddress = options.maxPeers;
    options.maxPendingHellos = options.maxPeers;
    options.maxPendingPerAddress = options.maxPeers;
    options.helloTimeout = 10.0;
    server::RoomServer server(options);
    std::string error;
    if (!server.Start(error)) return state.SkipWithError(error.c_str());
    RelayWindow window;
    std::thread serving([&] {
        cpus.PinServer();
        while (!window.stop.load(std::memory_order_relaxed)) {
            server.Service(2);
            window.Serve([&] {
                auto st = server.stats();
                return ServerMark{ThreadCpuNs(), st.relayed, st.datagramsSent, st.busyRounds};
            });
        }
    });
    std::vector<std::unique_ptr<RelayBot>> bots;
    auto bot = [&](std::size_t i) -> RoomBot& { return static_cast<RoomBot&>(*bots[i]); };
    for (int r = 0; r < kRelayRooms; ++r)
        for (int p = 0; p < kRelayPlayers; ++p)
            bots.push_back(std::make_unique<RoomBot>(server.port(), "bot" + std::to_string(r) + "_" + std::to_string(p)));
    auto all = [&](auto pred) { return [&, pred] {
        for (std::size_t i = 0; i < bots.size(); ++i)
            if (!pred(bot(i))) return false;
        return true;
    }; };
    bool ready = PollUntil(bots, all([](RoomBot& b) { return b.connected; }), 30);
    if (ready) {
        for (int r = 0; r < kRelayRooms; ++r) bot(static_cast<std::size_t>(r * kRelayPlayers)).client->CreateRoom("relay" + std::to_string(r), {});
        ready = PollUntil(bots, [&] {
            for (int r = 0; r < kRelayRooms; ++r)
                if (!bot(static_cast<std::size_t>(r * kRelayPlayers)).inRoom) return false;
            return true;
        }, 30);
    }
    if (ready) {
        for (std::size_t i = 0; i < bots.size(); ++i)
            if (i % kRelayPlayers != 0) bot(i).client->JoinRoom("relay" + std::to_string(i / kRelayPlayers), "");
        ready = PollUntil(bots, all([](RoomBot& b) { return b.inRoom; }), 30);
    }
    if (ready) {
        for (std::size_t i = 0; i < bots.size(); ++i)
            bot(i).client->Instantiate(bot(i).actor * wire::kViewsPerActor + 1, "Truck_0", {}, Quaternion::identity, 0, 1);
        PollUntil(bots, [] { return false; }, 0.5);
        StreamAndReport(state, bots, window, cpus);
    }
    window.stop = true;
    serving.join();
    bots.clear();
    if (!ready) state.SkipWithError("not every bot reached its room");
}
BENCHMARK(BM_RoomServerRelay)->Arg(5)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv
