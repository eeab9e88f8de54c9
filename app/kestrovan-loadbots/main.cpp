// kestrovan-loadbots: bots that join rooms on kestrovan-servers and stream at the game's send
// rate, for load figures: the connect burst, the servers' CPU share, memory and traffic, the
// relay latency of the streams (p50, p99), and the time a late joiner takes to receive a room's
// buffered calls. Loopback only; every run ends by itself after --seconds.
//
// The bots send from --addresses loopback addresses (127.0.2.1 on), as players of that many
// machines would, so a server with its default limits takes them. With several --servers the
// rooms are spread over them and most members join through the shared lobby: they ask their
// own server's lobby, find the room on another server and move there, as the game does. With
// --http every bot first signs in at a server's HTTP side (a new account, its name, then a
// returning player's login) and connects with its ticket. --flood adds a junk flood.
#include "app/kestrovan-loadbots/Bot.h"
#include "app/kestrovan-loadbots/Flood.h"
#include "app/kestrovan-loadbots/ServerFigures.h"
#include "app/kestrovan-loadbots/SignIn.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kv::loadbots;
using Bots = std::vector<std::unique_ptr<Bot>>;

template <class F>
bool PumpUntil(Bots& bots, F done, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        for (auto& b : bots) b->client->Poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::size_t Count(const Bots& bots, bool Bot::*flag) {
    return static_cast<std::size_t>(std::count_if(bots.begin(), bots.end(), [&](auto& b) { return (*b).*flag; }));
}

// Takes the element at index p * n, so 200 samples at 0.50 give index 100, and the clamp keeps p =
// 1 inside the vector. nth_element avoids a full sort but reorders the caller's vector.
// Nanoseconds come back as milliseconds; no samples give 0.
double Percentile(std::vector<int64_t>& v, double p) {
    if (v.empty()) return 0;
    std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
    return static_cast<double>(v[i]) / 1e6;
}

/// The k-th machine the bots stand for: 127.0.2.1, 127.0.2.2, ...
std::string LoopbackAddress(int k) { return "127.0." + std::to_string(2 + k / 250) + "." + std::to_string(1 + k % 250); }

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

struct Server {
    uint16_t port = 0;
    int pid = 0;
    std::string log;
    double cpu0 = 0;
    uint64_t idleRss = 0;
    std::optional<Traffic> traffic0;
    uint64_t drops0 = 0;
};

struct Args {
    std::vector<uint16_t> ports{5056};
    std::vector<int> pids;
    std::vector<std::string> logs, http;
    int rooms = 64, players = 16, rate = 20, buffered = 1000, threads = 8, addresses = 64;
    bool flood = false;
    double seconds = 20;
};

/// Room r lives on server r % S; its p-th bot's own server is (r + p) % S.
std::size_t HomeOf(std::size_t bot, const Args& a, std::size_t servers) {
    auto r = bot / static_cast<std::size_t>(a.players), p = bot % static_cast<std::size_t>(a.players);
    return (r + p) % servers;
}
std::string RoomName(std::size_t r) { return "load" + std::to_string(r); }

bool SignInAll(Bots& bots, const Args& a) {
    std::vector<Account> accounts(bots.size());
    for (std::size_t i = 0; i < bots.size(); ++i) {
        accounts[i].device = "loadbot-" + std::to_string(getpid()) + "-" + std::to_string(i);
        accounts[i].name = "Sopir " + std::to_string(i);
        accounts[i].server = HomeOf(i, a, a.http.size());
    }
    SignInFigures f = SignIn(accounts, a.http, a.threads);
    auto line = [](const char* what, const StepFigures& s) {
        std::printf("sign-in, %s: %zu in %.2f s = %.0f per second (p50 %.1f ms, p99 %.1f ms per call), %zu failed\n", what,
                    s.done, s.seconds, static_cast<double>(s.done) / std::max(s.seconds, 1e-9), s.p50Ms, s.p99Ms, s.failed);
    };
    std::printf("sign-in over %zu HTTP servers on %d threads:\n", a.http.size(), a.threads);
    line("new accounts", f.created);
    line("display names", f.named);
    line("returning players", f.returning);
    for (std::size_t i = 0; i < bots.size(); ++i) {
        bots[i]->options.sessionToken = accounts[i].ticket;
        bots[i]->options.nickName = accounts[i].name;
    }
    return f.created.failed + f.named.failed + f.returning.failed == 0;
}

/// Every room's first bot makes it on its server; the others join there, through their own
/// server's lobby when it is another one. False when not every bot is in its room.
bool FillRooms(Bots& bots, const Args& a, std::vector<Server>& servers) {
    const auto perRoom = static_cast<std::size_t>(a.players);
    for (std::size_t r = 0; r < static_cast<std::size_t>(a.rooms); ++r) bots[r * perRoom]->client->CreateRoom(RoomName(r), {});
    auto masters = [&] {
        for (std::size_t r = 0; r < static_cast<std::size_t>(a.rooms); ++r)
            if (!bots[r * perRoom]->inRoom) return false;
        return true;
    };
    if (!PumpUntil(bots, masters, 20)) {
        std::fprintf(stderr, "not every room was made\n");
        return false;
    }
    std::vector<std::size_t> movers;  // bots whose room is on another server
    for (std::size_t i = 0; i < bots.size(); ++i) {
        if (i % perRoom == 0) continue;
        if (HomeOf(i, a, servers.size()) == (i / perRoom) % servers.size()) bots[i]->client->JoinRoom(RoomName(i / perRoom), "");
        else {
            bots[i]->client->JoinLobby();
            movers.push_back(i);
        }
    }
    auto start = Clock::now();
    // The shared lobby lists another server's room within its heartbeat.
    auto allListed = [&] {
        return std::all_of(movers.begin(), movers.end(), [&](std::size_t i) {
            return bots[i]->failed || bots[i]->listed.count(RoomName(i / perRoom));
        });
    };
    if (!movers.empty() && !PumpUntil(bots, allListed, 30)) {
        std::fprintf(stderr, "the shared lobby did not list every room on every server\n");
        return false;
    }
    std::size_t moved = 0;
    for (std::size_t i : movers) {
        const std::string address = bots[i]->listed[RoomName(i / perRoom)];
        auto colon = address.rfind(':');
        if (address.empty() || colon == std::string::npos) {
            bots[i]->client->JoinRoom(RoomName(i / perRoom), "");  // the lobby says it is here after all
            continue;
        }
        bots[i]->Connect(static_cast<uint16_t>(std::stoi(address.substr(colon + 1))));
        ++moved;
    }
    if (moved && !PumpUntil(bots, [&] {
            return std::all_of(movers.begin(), movers.end(), [&](std::size_t i) {
                return bots[i]->connected || bots[i]->inRoom || bots[i]->failed;
            });
        }, 30)) {
        std::fprintf(stderr, "not every bot reached its room's server\n");
        return false;
    }
    for (std::size_t i : movers)
        if (!bots[i]->inRoom && bots[i]->connected) bots[i]->client->JoinRoom(RoomName(i / perRoom), "");
    bool all = PumpUntil(bots, [&] { return Count(bots, &Bot::inRoom) == bots.size(); }, 30);
    if (!movers.empty())
        std::printf("joined through the shared lobby: %zu bots moved to their room's server in %.2f s\n", moved, Seconds(start));
    if (!all)
        std::fprintf(stderr, "not every bot joined its room: %zu of %zu\n", Count(bots, &Bot::inRoom), bots.size());
    return all;
}

void PrintServerFigures(std::vector<Server>& servers, double elapsed, std::size_t bots) {
    for (std::size_t s = 0; s < servers.size(); ++s) {
        auto& srv = servers[s];
        if (!srv.pid) continue;
        double cpu = ProcessCpuSeconds(srv.pid) - srv.cpu0;
        uint64_t rss = ResidentBytes(srv.pid);
        std::printf("server %zu: CPU %.2f s in %.1f s = %.0f %% of one core; memory %.1f MiB "
                    "(%.1f MiB with no players, %.1f KiB a player more)\n",
                    s + 1, cpu, elapsed, 100.0 * cpu / elapsed, static_cast<double>(rss) / (1 << 20),
                    static_cast<double>(srv.idleRss) / (1 << 20),
                    static_cast<double>(rss - std::min(rss, srv.idleRss)) / 1024.0 /
                        static_cast<double>(std::max<std::size_t>(1, bots / servers.size())));
        if (!srv.log.empty() && srv.traffic0) {
            if (auto t = AskTraffic(srv.pid, srv.log)) {
                double out = static_cast<double>(t->bytesSent - srv.traffic0->bytesSent) / elapsed;
                double in = static_cast<double>(t->bytesReceived - srv.traffic0->bytesReceived) / elapsed;
                double dOut = static_cast<double>(t->datagramsSent - srv.traffic0->datagramsSent) / elapsed;
                double dIn = static_cast<double>(t->datagramsReceived - srv.traffic0->datagramsReceived) / elapsed;
                // On the wire each datagram carries 28 bytes of IPv4 and UDP headers besides.
                std::printf("server %zu: traffic out %.2f MB/s (%.0f datagrams/s), in %.2f MB/s (%.0f datagrams/s), "
                            "with IP and UDP headers %.1f Mbit/s out\n",
                            s + 1, out / 1e6, dOut, in / 1e6, dIn, (out + 28.0 * dOut) * 8.0 / 1e6);
            }
        }
        if (auto d = SocketDrops(srv.port))
            std::printf("server %zu: datagrams its socket dropped while streaming: %llu\n", s + 1,
                        static_cast<unsigned long long>(*d - std::min(*d, srv.drops0)));
    }
}

/// False when the late joiner did not get every call.
bool LateJoin(Bots& bots, const Args& a) {
    // One room's master sends the buffered calls; a late joiner's replay is timed (the room
    // needs a free place: fewer than 16 players).
    auto& master = *bots[0];
    auto& member = *bots[1];
    member.calls = 0;
    // Paced under the server's 100 messages per second and peer.
    for (int i = 0; i < a.buffered; ++i) {
        master.client->Rpc(master.actor * 1000 + 1, "RPC_Lampu", kv::RpcTarget::AllBuffered, 0, {});
        if (i % 80 == 79) PumpUntil(bots, [] { return false; }, 1.0);
    }
    // The server's rate limit paces them: wait until another member has them all.
    PumpUntil(bots, [&] { return member.calls >= a.buffered; }, 120);
    Bots late;
    late.push_back(std::make_unique<Bot>());
    late[0]->options.nickName = "late";
    late[0]->options.localAddress = LoopbackAddress(a.addresses);
    late[0]->Connect(a.ports[0]);
    PumpUntil(late, [&] { return late[0]->connected; }, 10);
    auto t0 = Clock::now();
    late[0]->client->JoinRoom(RoomName(0), "");
    bool all = PumpUntil(late, [&] { return late[0]->calls >= a.buffered || late[0]->failed; }, 60) && !late[0]->failed;
    std::printf("late join with %d buffered calls: %s in %.1f ms (join to last call)\n", a.buffered,
                all ? "all replayed" : late[0]->failed ? "NOT joined (a full room?)" : "NOT all replayed", Seconds(t0) * 1000.0);
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"kestrovan-loadbots: load figures for kestrovan-servers on loopback"};
    Args a;
    uint16_t port = 5056;
    app.add_option("--port", port, "The server's UDP port on 127.0.0.1 (one server)");
    app.add_option("--servers", a.ports, "The UDP ports of several servers sharing a lobby (instead of --port)")->delimiter(',');
    app.add_option("--http", a.http, "HTTP sides to sign the bots in at first (http://127.0.0.1:PORT, ...)")->delimiter(',');
    app.add_option("--rooms", a.rooms, "Rooms to fill")->check(CLI::Range(1, 512));
    app.add_option("--players", a.players, "Bots per room")->check(CLI::Range(1, 16));
    app.add_option("--rate", a.rate, "Stream messages per second per bot")->check(CLI::Range(1, 60));
    app.add_option("--seconds", a.seconds, "How long the bots stream")->check(CLI::Range(1.0, 900.0));
    app.add_option("--buffered", a.buffered, "Buffered calls for the late-join measurement (0: none)")->check(CLI::Range(0, 19000));
    app.add_option("--server-pid", a.pids, "The servers' process ids, in the order of their ports: CPU share and memory")
        ->delimiter(',');
    app.add_option("--server-log", a.logs, "The servers' log files, in the same order: their traffic (asked by SIGUSR1)")
        ->delimiter(',');
    app.add_option("--threads", a.threads, "Threads the bots stream, poll and sign in on")->check(CLI::Range(1, 64));
    app.add_option("--addresses", a.addresses, "Loopback addresses the bots send from (127.0.2.1 on)")->check(CLI::Range(1, 2000));
    app.add_flag("--flood", a.flood, "Flood the (first) server with junk while the bots stream");
    CLI11_PARSE(app, argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (app.count("--servers") == 0) a.ports = {port};

    std::vector<Server> servers(a.ports.size());
    for (std::size_t s = 0; s < servers.size(); ++s) {
        servers[s].port = a.ports[s];
        if (s < a.pids.size()) servers[s].pid = a.pids[s];
        if (s < a.logs.size()) servers[s].log = a.logs[s];
        if (servers[s].pid) servers[s].idleRss = ResidentBytes(servers[s].pid);
    }

    std::vector<int64_t> latencies;
    latencies.reserve(1 << 22);
    Bots bots;
    for (int r = 0; r < a.rooms; ++r)
        for (int p = 0; p < a.players; ++p) {
            auto bot = std::make_unique<Bot>();
            bot->options.nickName = "bot" + std::to_string(r) + "_" + std::to_string(p);
            bot->options.localAddress = LoopbackAddress(static_cast<int>(bots.size()) % a.addresses);
            bot->latencies = &latencies;
            bots.push_back(std::move(bot));
        }
    if (!a.http.empty() && !SignInAll(bots, a)) {
        std::fprintf(stderr, "not every bot signed in\n");
        return 1;
    }
    // Every bot's connect goes out in the first round of polls: a burst.
    auto connectStart = Clock::now();
    for (std::size_t i = 0; i < bots.size(); ++i) bots[i]->Connect(a.ports[HomeOf(i, a, servers.size())]);
    bool connected = PumpUntil(bots, [&] { return Count(bots, &Bot::connected) == bots.size() || Count(bots, &Bot::failed) > 0; }, 30);
    std::printf("connect burst: %zu of %zu bots connected in %.2f s from %d addresses\n", Count(bots, &Bot::connected),
                bots.size(), Seconds(connectStart), std::min<int>(a.addresses, static_cast<int>(bots.size())));
    if (!connected || Count(bots, &Bot::connected) != bots.size()) {
        std::fprintf(stderr, "not every bot connected: %zu of %zu\n", Count(bots, &Bot::connected), bots.size());
        return 1;
    }
    if (!FillRooms(bots, a, servers)) return 1;
    for (auto& b : bots) b->client->Instantiate(b->actor * 1000 + 1, "Truck_0", {}, kv::Quaternion::identity, 0, 1);
    PumpUntil(bots, [] { return false; }, 0.5);

    std::printf("bots %zu in %d rooms on %zu servers, streaming at %d Hz for %.0f s on %d threads%s\n", bots.size(), a.rooms,
                servers.size(), a.rate, a.seconds, a.threads, a.flood ? ", with a junk flood" : "");
    for (auto& s : servers) {
        if (s.pid) s.cpu0 = ProcessCpuSeconds(s.pid);
        if (s.pid && !s.log.empty()) s.traffic0 = AskTraffic(s.pid, s.log);
        s.drops0 = SocketDrops(s.port).value_or(0);
    }
    double botCpu0 = ProcessCpuSeconds(static_cast<int>(getpid()));
    std::atomic<bool> streaming{true};
    std::thread flooder;
    FloodCounts floodCounts;
    if (a.flood) flooder = std::thread([&] { Flood(a.ports[0], streaming, floodCounts); });
    auto start = Clock::now();
    // Every thread streams and polls its own bots (a room's bots stay on one thread).
    std::vector<std::vector<int64_t>> perThread(static_cast<std::size_t>(a.threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < a.threads; ++t)
        workers.emplace_back([&, t] {
            auto& mine = perThread[static_cast<std::size_t>(t)];
            mine.reserve(1 << 20);
            std::vector<Bot*> share;
            for (std::size_t i = 0; i < bots.size(); ++i)
                if (static_cast<int>(i / static_cast<std::size_t>(a.players)) % a.threads == t) {
                    bots[i]->latencies = &mine;
                    share.push_back(bots[i].get());
                }
            auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / a.rate));
            // Spread the threads' ticks over the period, as real players' are.
            auto nextSend = start + period * t / a.threads;
            kv::Bytes payload(41, 0);  // the truck stream: 4 inputs, a position, a rotation, plus a flag
            while (Clock::now() - start < std::chrono::duration<double>(a.seconds)) {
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
    double elapsed = Seconds(start);
    for (auto& b : bots) b->latencies = &latencies;
    latencies.clear();
    for (auto& v : perThread) latencies.insert(latencies.end(), v.begin(), v.end());
    std::size_t received = latencies.size();
    std::size_t expected = static_cast<std::size_t>(a.rooms) * static_cast<std::size_t>(a.players) *
                           static_cast<std::size_t>(a.players - 1) * static_cast<std::size_t>(a.rate * elapsed);
    double p50 = Percentile(latencies, 0.50), p99 = Percentile(latencies, 0.99);
    std::printf("stream messages relayed to bots: %zu (%.0f per second, %.1f %% of those sent); relay latency p50 %.2f ms, p99 %.2f ms\n",
                received, static_cast<double>(received) / elapsed,
                expected ? 100.0 * static_cast<double>(received) / static_cast<double>(expected) : 0.0, p50, p99);
    if (a.flood)
        std::printf("flood: %llu junk datagrams, %llu junk messages, %llu connection attempts without a hello, %llu junk clients cut off\n",
                    static_cast<unsigned long long>(floodCounts.datagrams.load()),
                    static_cast<unsigned long long>(floodCounts.junkMessages.load()),
                    static_cast<unsigned long long>(floodCounts.silentConnects.load()),
                    static_cast<unsigned long long>(floodCounts.cutOff.load()));
    std::printf("bots' own CPU: %.0f %% of one core\n", 100.0 * (ProcessCpuSeconds(static_cast<int>(getpid())) - botCpu0) / elapsed);
    std::size_t stillIn = 0;
    for (auto& b : bots) stillIn += b->inRoom && !b->failed;
    std::printf("bots still in their rooms: %zu of %zu\n", stillIn, bots.size());
    PrintServerFigures(servers, elapsed, bots.size());
    bool replayed = a.buffered == 0 || LateJoin(bots, a);
    return stillIn == bots.size() && replayed ? 0 : 1;
}
