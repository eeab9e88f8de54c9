// kestrovan-loadbots: bots that join rooms on a kestrovan-server and stream at the game's send
// rate, for load figures: the server's CPU share, the relay latency of the streams (p50, p99),
// and the time a late joiner takes to receive a room's buffered calls. Loopback only; every run
// ends by itself after --seconds. The bots stream from --threads threads (each polls its own
// share of the bots); --flood adds a junk flood (random datagrams, junk from connected clients,
// connections that never say hello) beside the real bots, to compare their latency.
#include "services/net/RoomClient.h"

#include <CLI/CLI.hpp>
#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

struct Bot : kv::RoomEvents {
    std::unique_ptr<kv::RoomClient> client;
    bool connected = false, inRoom = false, failed = false;
    int actor = 0;
    int calls = 0;
    std::vector<int64_t>* latencies = nullptr;

    void OnConnected(int) override { connected = true; }
    void OnDisconnected(kv::DisconnectCause) override { failed = true; }
    void OnRoomFailed(bool, kv::RoomError, const std::string&) override { failed = true; }
    void OnRoomJoined(const kv::Room&, int a) override {
        inRoom = true;
        actor = a;
    }
    void OnRoomLeft() override { inRoom = false; }
    void OnRpc(int, int, const std::string&, const kv::NetArgs&, double) override { ++calls; }
    void OnStream(int, int, const kv::Bytes& data, double) override {
        if (!latencies || data.size() < sizeof(int64_t)) return;
        int64_t sent = 0;
        std::memcpy(&sent, data.data(), sizeof sent);
        latencies->push_back(NowNs() - sent);
    }
};

double ProcessCpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stol(f);
        if (i == 15) stime = std::stol(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

template <class F>
bool PumpUntil(std::vector<std::unique_ptr<Bot>>& bots, F done, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        for (auto& b : bots) b->client->Poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

double Percentile(std::vector<int64_t>& v, double p) {
    if (v.empty()) return 0;
    std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
    return static_cast<double>(v[i]) / 1e6;
}


struct FloodCounts {
    std::atomic<uint64_t> datagrams{0}, junkMessages{0}, silentConnects{0}, cutOff{0};
};

/// Junk at the server until `running` clears: random datagrams from a plain socket, random
/// bytes from clients past their hello (cut off by the server and replaced), and ENet
/// connections that never say hello (dropped by the server and made anew).
void Flood(uint16_t port, const std::atomic<bool>& running, FloodCounts& counts) {
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    int udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    constexpr int kJunkClients = 8, kSilent = 32;
    std::vector<std::unique_ptr<Bot>> junk;
    auto addJunk = [&] {
        auto b = std::make_unique<Bot>();
        kv::RoomClientOptions o;
        o.port = port;
        o.nickName = "junk";
        b->client = std::make_unique<kv::RoomClient>(o, *b);
        junk.push_back(std::move(b));
    };
    for (int i = 0; i < kJunkClients; ++i) addJunk();
    ENetHost* silent = enet_host_create(nullptr, kSilent, 2, 0, 0);
    ENetAddress server{};
    enet_address_set_host_ip(&server, "127.0.0.1");
    server.port = port;

    uint8_t bytes[1400];
    while (running) {
        // About 2,000 junk datagrams and 400 junk messages a second.
        for (int i = 0; i < 20; ++i) {
            std::size_t n = next() % 1300 + 1;
            for (std::size_t k = 0; k < n; ++k) bytes[k] = static_cast<uint8_t>(next());
            if (udp >= 0 && sendto(udp, bytes, n, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) > 0) ++counts.datagrams;
        }
        for (auto& b : junk)
            if (b->connected && !b->failed) {
                std::size_t n = next() % 300 + 1;
                kv::Bytes raw(n);
                for (auto& x : raw) x = static_cast<uint8_t>(next());
                b->client->SendRaw(raw, next() % 2 == 0);
                ++counts.junkMessages;
            }
        for (auto& b : junk) b->client->Poll();
        std::size_t before = junk.size();
        std::erase_if(junk, [](auto& b) { return b->failed; });
        counts.cutOff += before - junk.size();
        while (junk.size() < static_cast<std::size_t>(kJunkClients)) addJunk();
        if (silent) {
            std::size_t open = 0;
            for (std::size_t i = 0; i < silent->peerCount; ++i) open += silent->peers[i].state != ENET_PEER_STATE_DISCONNECTED;
            if (open < kSilent && enet_host_connect(silent, &server, 2, 0)) ++counts.silentConnects;
            ENetEvent event;
            while (enet_host_service(silent, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (silent) enet_host_destroy(silent);
    if (udp >= 0) close(udp);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"kestrovan-loadbots: load figures for a kestrovan-server on loopback"};
    uint16_t port = 5056;
    int rooms = 64, players = 16, rate = 20, buffered = 1000, serverPid = 0, threads = 8;
    bool flood = false;
    double seconds = 20;
    app.add_option("--port", port, "The server's UDP port on 127.0.0.1");
    app.add_option("--rooms", rooms, "Rooms to fill")->check(CLI::Range(1, 256));
    app.add_option("--players", players, "Bots per room")->check(CLI::Range(1, 16));
    app.add_option("--rate", rate, "Stream messages per second per bot")->check(CLI::Range(1, 60));
    app.add_option("--seconds", seconds, "How long the bots stream")->check(CLI::Range(1.0, 900.0));
    app.add_option("--buffered", buffered, "Buffered calls for the late-join measurement (0: none)")->check(CLI::Range(0, 19000));
    app.add_option("--server-pid", serverPid, "The server's process id, for its CPU share");
    app.add_option("--threads", threads, "Threads the bots stream and poll on")->check(CLI::Range(1, 64));
    app.add_flag("--flood", flood, "Flood the server with junk while the bots stream");
    CLI11_PARSE(app, argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::vector<int64_t> latencies;
    latencies.reserve(1 << 22);
    std::vector<std::unique_ptr<Bot>> bots;
    for (int r = 0; r < rooms; ++r)
        for (int p = 0; p < players; ++p) {
            auto bot = std::make_unique<Bot>();
            kv::RoomClientOptions o;
            o.port = port;
            o.nickName = "bot" + std::to_string(r) + "_" + std::to_string(p);
            bot->client = std::make_unique<kv::RoomClient>(o, *bot);
            bot->latencies = &latencies;
            bots.push_back(std::move(bot));
        }
    if (!PumpUntil(bots, [&] { return std::all_of(bots.begin(), bots.end(), [](auto& b) { return b->connected; }); }, 30)) {
        std::fprintf(stderr, "not every bot connected: %zu of %zu\n",
                     static_cast<std::size_t>(std::count_if(bots.begin(), bots.end(), [](auto& b) { return b->connected; })),
                     bots.size());
        return 1;
    }
    for (int r = 0; r < rooms; ++r) bots[static_cast<std::size_t>(r * players)]->client->CreateRoom("load" + std::to_string(r), {});
    PumpUntil(bots, [&] { return std::all_of(bots.begin(), bots.end(), [&](auto& b) { return b->inRoom || b->failed || b->actor == 0; }) &&
                                 bots[0]->inRoom; }, 10);
    for (int r = 0; r < rooms; ++r)
        for (int p = 1; p < players; ++p) bots[static_cast<std::size_t>(r * players + p)]->client->JoinRoom("load" + std::to_string(r), "");
    if (!PumpUntil(bots, [&] { return std::all_of(bots.begin(), bots.end(), [](auto& b) { return b->inRoom; }); }, 30)) {
        std::fprintf(stderr, "not every bot joined its room: %zu of %zu\n",
                     static_cast<std::size_t>(std::count_if(bots.begin(), bots.end(), [](auto& b) { return b->inRoom; })),
                     bots.size());
        return 1;
    }
    for (auto& b : bots) b->client->Instantiate(b->actor * 1000 + 1, "Truck_0", {}, kv::Quaternion::identity, 0, 1);
    PumpUntil(bots, [] { return false; }, 0.5);

    std::printf("bots %zu in %d rooms, streaming at %d Hz for %.0f s on %d threads%s\n", bots.size(), rooms, rate, seconds,
                threads, flood ? ", with a junk flood" : "");
    double cpu0 = serverPid ? ProcessCpuSeconds(serverPid) : 0;
    double botCpu0 = ProcessCpuSeconds(static_cast<int>(getpid()));
    std::atomic<bool> streaming{true};
    std::thread flooder;
    FloodCounts floodCounts;
    if (flood) flooder = std::thread([&] { Flood(port, streaming, floodCounts); });
    auto start = Clock::now();
    // Every thread streams and polls its own bots (a room's bots stay on one thread).
    std::vector<std::vector<int64_t>> perThread(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            auto& mine = perThread[static_cast<std::size_t>(t)];
            mine.reserve(1 << 20);
            std::vector<Bot*> share;
            for (std::size_t i = 0; i < bots.size(); ++i)
                if (static_cast<int>(i / static_cast<std::size_t>(players)) % threads == t) {
                    bots[i]->latencies = &mine;
                    share.push_back(bots[i].get());
                }
            auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
            // Spread the threads' ticks over the period, as real players' are.
            auto nextSend = start + period * t / threads;
            kv::Bytes payload(41, 0);  // the truck stream: 4 inputs, a position, a rotation, plus a flag
            while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
                if (Clock::now() >= nextSend) {
                    nextSend += period;
                    for (Bot* b : share) {
                        int64_t now = NowNs();
                        std::memcpy(payload.data(), &now, sizeof now);
                        b->client->Stream(b->actor * 1000 + 1, payload);
                    }
                }
                for (Bot* b : share) b->client->Poll();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    for (auto& w : workers) w.join();
    streaming = false;
    if (flooder.joinable()) flooder.join();
    for (auto& b : bots) b->latencies = &latencies;
    latencies.clear();
    for (auto& v : perThread) latencies.insert(latencies.end(), v.begin(), v.end());
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::size_t received = latencies.size();
    std::size_t expected = static_cast<std::size_t>(rooms) * static_cast<std::size_t>(players) *
                           static_cast<std::size_t>(players - 1) * static_cast<std::size_t>(rate * elapsed);
    double p50 = Percentile(latencies, 0.50), p99 = Percentile(latencies, 0.99);
    std::printf("stream messages relayed to bots: %zu (%.0f per second, %.1f %% of those sent); relay latency p50 %.2f ms, p99 %.2f ms\n",
                received, static_cast<double>(received) / elapsed,
                expected ? 100.0 * static_cast<double>(received) / static_cast<double>(expected) : 0.0, p50, p99);
    if (flood)
        std::printf("flood: %llu junk datagrams, %llu junk messages, %llu connection attempts without a hello, %llu junk clients cut off\n",
                    static_cast<unsigned long long>(floodCounts.datagrams.load()),
                    static_cast<unsigned long long>(floodCounts.junkMessages.load()),
                    static_cast<unsigned long long>(floodCounts.silentConnects.load()),
                    static_cast<unsigned long long>(floodCounts.cutOff.load()));
    std::printf("bots' own CPU: %.0f %% of one core\n", 100.0 * (ProcessCpuSeconds(static_cast<int>(getpid())) - botCpu0) / elapsed);
    int stillIn = 0;
    for (auto& b : bots) stillIn += b->inRoom && !b->failed;
    std::printf("bots still in their rooms: %d of %zu\n", stillIn, bots.size());
    if (serverPid) {
        double cpu = ProcessCpuSeconds(serverPid) - cpu0;
        std::printf("server CPU: %.2f s in %.1f s = %.0f %% of one core (%.0f %% of 2 cores)\n", cpu, elapsed,
                    100.0 * cpu / elapsed, 50.0 * cpu / elapsed);
    }

    if (buffered > 0) {
        // One room's master sends the buffered calls; a late joiner's replay is timed.
        auto& master = *bots[0];
        auto& member = *bots[1];
        member.calls = 0;
        // Paced under the server's 100 messages per second and peer.
        for (int i = 0; i < buffered; ++i) {
            master.client->Rpc(master.actor * 1000 + 1, "RPC_Lampu", kv::RpcTarget::AllBuffered, 0, {});
            if (i % 80 == 79) PumpUntil(bots, [] { return false; }, 1.0);
        }
        // The server's rate limit paces them: wait until another member has them all.
        PumpUntil(bots, [&] { return member.calls >= buffered; }, 120);
        std::vector<std::unique_ptr<Bot>> late;
        late.push_back(std::make_unique<Bot>());
        kv::RoomClientOptions o;
        o.port = port;
        o.nickName = "late";
        late[0]->client = std::make_unique<kv::RoomClient>(o, *late[0]);
        PumpUntil(late, [&] { return late[0]->connected; }, 10);
        auto t0 = Clock::now();
        late[0]->client->JoinRoom("load0", "");
        bool all = PumpUntil(late, [&] { return late[0]->calls >= buffered; }, 60);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        std::printf("late join with %d buffered calls: %s in %.1f ms (join to last call)\n", buffered,
                    all ? "all replayed" : "NOT all replayed", ms);
    }
    return 0;
}
