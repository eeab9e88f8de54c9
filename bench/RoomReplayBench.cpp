// A late joiner's replay: a room on the real room server (its own thread, loopback) holds 1,000
// buffered calls and its master's truck; each iteration a new client joins and the time runs
// from the join request to the last replayed call received. The server's message rate is
// raised for the set-up only, so that filling the buffer takes no ten seconds.
#include "server/rooms/RoomServer.h"
#include "services/net/RoomClient.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace kv {
namespace {

struct Counting : RoomEvents {
    std::unique_ptr<RoomClient> client;
    bool connected = false, inRoom = false, failed = false;
    int actor = 0, calls = 0;
    void OnConnected(int) override { connected = true; }
    void OnDisconnected(DisconnectCause) override { failed = true; }
    void OnRoomFailed(bool, RoomError, const std::string&) override { failed = true; }
    void OnRoomJoined(const Room&, int a) override {
        inRoom = true;
        actor = a;
    }
    void OnRoomLeft() override { inRoom = false; }
    void OnRpc(int, int, const std::string&, const NetArgs&, double) override { ++calls; }
};

/// Polls `who` until `done` (10 s at most, as a stuck run must end).
template <class F>
bool Until(std::initializer_list<Counting*> who, F done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        for (auto* c : who) c->client->Poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

std::unique_ptr<Counting> Connect(uint16_t port, const std::string& nick) {
    auto c = std::make_unique<Counting>();
    RoomClientOptions o;
    o.port = port;
    o.nickName = nick;
    c->client = std::make_unique<RoomClient>(o, *c);
    Until({c.get()}, [&] { return c->connected || c->failed; });
    return c;
}

void BM_LateJoinReplay(benchmark::State& state) {
    const int buffered = static_cast<int>(state.range(0));
    server::RoomServerOptions options;
    options.messageRate = 1e6;
    options.messageBurst = 1e6;
    options.log = [](server::ServerLogLevel, const std::string&) {};
    server::RoomServerThread server(options);
    std::string error;
    if (!server.Start(error)) return state.SkipWithError(error.c_str());
    auto master = Connect(server.port(), "Master");
    master->client->CreateRoom("Replay", {});
    if (!Until({master.get()}, [&] { return master->inRoom; })) return state.SkipWithError("no room");
    int view = master->actor * 1000 + 1;
    master->client->Instantiate(view, "Truck_0", {}, Quaternion::identity, 0, 1);
    for (int i = 0; i < buffered; ++i)
        master->client->Rpc(view, i % 2 ? "RPC_Lampu" : "RPC_Hazard", RpcTarget::AllBuffered, 0, {static_cast<int32_t>(i)});
    // A member who was there all along shows the buffer is full before the first late joiner.
    auto witness = Connect(server.port(), "Witness");
    witness->client->JoinRoom("Replay", "");
    if (!Until({master.get(), witness.get()}, [&] { return witness->calls >= buffered; }))
        return state.SkipWithError("the buffer did not fill");

    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto late = Connect(server.port(), "Late" + std::to_string(n++));
        state.ResumeTiming();
        late->client->JoinRoom("Replay", "");
        bool all = Until({master.get(), witness.get(), late.get()}, [&] { return late->calls >= buffered; });
        state.PauseTiming();
        if (!all) return state.SkipWithError("not every buffered call was replayed");
        late->client->Close();
        // The room holds 16: wait until the server has let this one go.
        Until({master.get(), witness.get()}, [&] { return server.stats().players == 2; });
        state.ResumeTiming();
    }
    state.counters["calls"] = buffered;
}
BENCHMARK(BM_LateJoinReplay)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
}  // namespace kv
