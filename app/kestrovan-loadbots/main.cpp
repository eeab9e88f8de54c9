// kestrovan-loadbots: bots that join rooms on a kestrovan-server and stream at the game's send
// rate, for load figures: the server's CPU share, the relay latency of the streams (p50, p99),
// and the time a late joiner takes to receive a room's buffered calls. Loopback only; every run
// ends by itself after --seconds.
#include "services/net/RoomClient.h"

#include <CLI/CLI.hpp>

#include <algorithm>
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
    void OnLobbyJoined() override {}
    void OnLobbyLeft() override {}
    void OnRoomList(const std::vector<kv::RoomInfo>&, int, int, int) override {}
    void OnRoomCreated() override {}
    void OnRoomFailed(bool, kv::RoomError, const std::string&) override { failed = true; }
    void OnRoomJoined(const kv::Room&, int a) override {
        inRoom = true;
        actor = a;
    }
    void OnRoomLeft() override { inRoom = false; }
    void OnPlayerEntered(const kv::Player&) override {}
    void OnPlayerLeft(int) override {}
    void OnMasterChanged(int) override {}
    void OnRoomFlags(bool, bool) override {}
    void OnRoomProperties(const kv::Properties&) override {}
    void OnPlayerProperties(int, const kv::Properties&) override {}
    void OnInstantiate(int, int, const std::string&, const kv::Vector3&, const kv::Quaternion&, int) override {}
    void OnDestroy(int) override {}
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

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"kestrovan-loadbots: load figures for a kestrovan-server on loopback"};
    uint16_t port = 5056;
    int rooms = 64, players = 16, rate = 20, buffered = 1000, serverPid = 0;
    double seconds = 20;
    app.add_option("--port", port, "The server's UDP port on 127.0.0.1");
    app.add_option("--rooms", rooms, "Rooms to fill")->check(CLI::Range(1, 256));
    app.add_option("--players", players, "Bots per room")->check(CLI::Range(1, 16));
    app.add_option("--rate", rate, "Stream messages per second per bot")->check(CLI::Range(1, 60));
    app.add_option("--seconds", seconds, "How long the bots stream")->check(CLI::Range(1.0, 900.0));
    app.add_option("--buffered", buffered, "Buffered calls for the late-join measurement (0: none)")->check(CLI::Range(0, 19000));
    app.add_option("--server-pid", serverPid, "The server's process id, for its CPU share");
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
        std::fprintf(stderr, "not every bot connected\n");
        return 1;
    }
    for (int r = 0; r < rooms; ++r) bots[static_cast<std::size_t>(r * players)]->client->CreateRoom("load" + std::to_string(r), {});
    PumpUntil(bots, [&] { return std::all_of(bots.begin(), bots.end(), [&](auto& b) { return b->inRoom || b->failed || b->actor == 0; }) &&
                                 bots[0]->inRoom; }, 10);
    for (int r = 0; r < rooms; ++r)
        for (int p = 1; p < players; ++p) bots[static_cast<std::size_t>(r * players + p)]->client->JoinRoom("load" + std::to_string(r), "");
    if (!PumpUntil(bots, [&] { return std::all_of(bots.begin(), bots.end(), [](auto& b) { return b->inRoom; }); }, 30)) {
        std::fprintf(stderr, "not every bot joined its room\n");
        return 1;
    }
    for (auto& b : bots) b->client->Instantiate(b->actor * 1000 + 1, "Truck_0", {}, kv::Quaternion::identity, 0, 1);
    PumpUntil(bots, [] { return false; }, 0.5);

    std::printf("bots %zu in %d rooms, streaming at %d Hz for %.0f s\n", bots.size(), rooms, rate, seconds);
    double cpu0 = serverPid ? ProcessCpuSeconds(serverPid) : 0;
    latencies.clear();
    auto start = Clock::now();
    auto period = std::chrono::duration<double>(1.0 / rate);
    auto nextSend = start;
    kv::Bytes payload(41, 0);  // the truck stream: 4 inputs, a position, a rotation, plus a flag
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        if (Clock::now() >= nextSend) {
            nextSend += std::chrono::duration_cast<Clock::duration>(period);
            for (auto& b : bots) {
                int64_t t = NowNs();
                std::memcpy(payload.data(), &t, sizeof t);
                b->client->Stream(b->actor * 1000 + 1, payload);
            }
        }
        for (auto& b : bots) b->client->Poll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::size_t received = latencies.size();
    double p50 = Percentile(latencies, 0.50), p99 = Percentile(latencies, 0.99);
    std::printf("stream messages relayed to bots: %zu (%.0f per second); relay latency p50 %.2f ms, p99 %.2f ms\n", received,
                static_cast<double>(received) / elapsed, p50, p99);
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
