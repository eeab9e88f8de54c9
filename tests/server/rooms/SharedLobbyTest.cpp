// Several room servers sharing one lobby through a real redis-server on loopback, started by the
// test in a temporary folder. The servers are serviced on the test's thread, and their heartbeats
// come when the test moves a server's clock on, so nothing here waits on the wall clock but the
// start of redis-server itself.
#include "platform/multiplayer.h"
#include "server/rooms/RoomServer.h"
#include "tests/support/RoomPlayers.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/ServiceProcesses.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Runs room servers, recording clients and the engine in lockstep on one thread. AddServer and
// InLobby or Host set up the actors, Beat brings a server's next exchange with the shared lobby
// forward, and Pump turns everything until a condition holds. A test therefore changes something
// on one server, beats the server that must notice it, then pumps until a client sees the result.
// The servers of a test find each other through the same Redis address and key prefix.
class SharedLobbyTest : public SceneFixture {
protected:
    void SetUp() override {
        std::string why;
        const bool redisUp = redis.Start(why);
        // A machine without redis-server skips the test; one that has it but cannot start it fails
        // below.
        if (!redisUp && redis.missing()) GTEST_SKIP() << "no shared-lobby test: " << why;
        ASSERT_TRUE(redisUp) << why;
    }
    void TearDown() override {
        // Clients go before the servers they are connected to. The servers must go here too: their
        // log callback writes to `log`, which is declared last and so would be destroyed before
        // them.
        players.clear();
        servers.clear();
    }

    server::RoomServer& AddServer(const std::string& redisAddress) {
        server::RoomServerOptions o;
        o.registry.redis = redisAddress;
        // The process id keeps the keys of parallel test processes apart, while every server added
        // in this process gets the same prefix and so shares a lobby.
        o.registry.prefix = "test" + std::to_string(getpid()) + ":";
        o.log = [this](server::ServerLogLevel, const std::string& line) { log.push_back(line); };
        servers.push_back(std::make_unique<server::RoomServer>(o));
        std::string error;
        EXPECT_TRUE(servers.back()->Start(error)) << error;
        return *servers.back();
    }
    /// A server's next heartbeat, now: its clock moves on by one heartbeat.
    void Beat(server::RoomServer& s) {
        s.AdvanceClock(1.01);
        s.Service(0);
    }
    /// `silent` servers are not serviced: they stand for a machine that vanished.
    bool Pump(const std::function<bool()>& done, const std::vector<server::RoomServer*>& silent = {}) {
        // At least one full round runs before `done` is asked, even if it already holds. With a
        // millisecond's sleep per round, giving up takes four seconds or more.
        for (int i = 0; i < 4000; ++i) {
            for (auto& s : servers)
                if (std::find(silent.begin(), silent.end(), s.get()) == silent.end()) s->Service(0);
            for (auto& p : players) p->client->Poll();
            // The Network client of the engine is not among `players`, so it gets its turn through
            // the frame.
            engine->TickFrames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    RecordingPlayer& InLobby(server::RoomServer& s, const std::string& nick) {
        players.push_back(std::make_unique<RecordingPlayer>(s.port(), nick));
        auto& p = *players.back();
        // EXPECT rather than ASSERT, here and in the other helpers: ASSERT returns without a
        // value, which a function returning a reference cannot do.
        EXPECT_TRUE(Pump([&] { return p.connected; }));
        p.client->JoinLobby();
        EXPECT_TRUE(Pump([&] { return p.inLobby; }));
        return p;
    }
    RecordingPlayer& Host(server::RoomServer& s, const std::string& nick, const std::string& room, RoomOptions options = {}) {
        auto& p = InLobby(s, nick);
        p.client->CreateRoom(room, options);
        // A refusal ends the wait as well, so the next line names the error at once instead of
        // after a timeout.
        EXPECT_TRUE(Pump([&] { return p.inRoom || p.failures > 0; }));
        EXPECT_TRUE(p.inRoom) << RoomErrorName(p.lastError);
        return p;
    }
    static bool Listed(RecordingPlayer& p, const std::string& room) {
        // A room counts as gone when it was never heard of or when its entry is marked removed.
        // find() leaves the map as it is, where [] would add an empty entry.
        auto it = p.rooms.find(room);
        return it != p.rooms.end() && !it->second.removedFromList;
    }
    bool Logged(const std::string& fragment) const {
        return std::any_of(log.begin(), log.end(), [&](auto& l) { return l.find(fragment) != std::string::npos; });
    }
    static std::string Address(const server::RoomServer& s) { return "127.0.0.1:" + std::to_string(s.port()); }

    RedisProcess redis;
    // Held by pointer, so the references the helpers return stay valid when a later call grows the
    // vector.
    std::vector<std::unique_ptr<server::RoomServer>> servers;
    std::vector<std::unique_ptr<RecordingPlayer>> players;
    std::vector<std::string> log;
};

TEST_F(SharedLobbyTest, ALobbyListsTheRoomsOfTheOtherServersWithTheirAddressAndNamesStayUnique) {
    auto& a = AddServer(redis.address());
    auto& b = AddServer(redis.address());
    auto& watcher = InLobby(a, "Watcher");
    RoomOptions locked;
    locked.password = "rahsia";
    auto& sari = Host(b, "Sari", "Konvoi Timur", locked);
    // Only A beats: B's new room has to be in the shared lobby without a heartbeat of B being
    // forced.
    Beat(a);
    ASSERT_TRUE(Pump([&] { return Listed(watcher, "Konvoi Timur"); }));
    const RoomInfo& entry = watcher.rooms["Konvoi Timur"];
    EXPECT_EQ(entry.serverAddress, Address(b));
    EXPECT_EQ(entry.playerCount, 1);
    EXPECT_TRUE(entry.isProtected);
    EXPECT_EQ(a.stats().remoteRooms, 1u);

    // The name is taken on every server of the lobby.
    auto& rival = InLobby(a, "Rival");
    rival.client->CreateRoom("Konvoi Timur", {});
    ASSERT_TRUE(Pump([&] { return rival.failures > 0 || rival.inRoom; }));
    EXPECT_EQ(rival.lastError, RoomError::GameIdAlreadyExists);

    // A second player on B: the count follows at the next heartbeats; the room's close removes it.
    auto& second = InLobby(b, "Dewi");
    second.client->JoinRoom("Konvoi Timur", "rahsia");
    ASSERT_TRUE(Pump([&] { return second.inRoom; }));
    // B before A, so that B's new count is there when A looks.
    Beat(b);
    Beat(a);
    ASSERT_TRUE(Pump([&] { return watcher.rooms["Konvoi Timur"].playerCount == 2; }));
    for (auto* p : {&second, &sari}) p->client->LeaveRoom();
    // Waiting for the room to close on B first matters: A beats only once below, and a beat too
    // early could still find the room.
    ASSERT_TRUE(Pump([&] { return b.stats().rooms == 0; }));
    Beat(a);
    ASSERT_TRUE(Pump([&] { return !Listed(watcher, "Konvoi Timur"); }));
}

TEST_F(SharedLobbyTest, JoiningARoomOfAnotherServerMovesTheClientThere) {
    auto& a = AddServer(redis.address());
    auto& b = AddServer(redis.address());
    RoomOptions locked;
    locked.password = "rahsia";
    auto& sari = Host(b, "Sari", "Konvoi Timur", locked);

    Network::settings().serverAddress = "127.0.0.1";
    Network::settings().port = a.port();
    Network::SetNickName("Budi");
    ASSERT_TRUE(Network::ConnectUsingSettings());
    ASSERT_TRUE(Pump([] { return Network::IsConnectedAndReady(); }));
    ASSERT_TRUE(Network::JoinLobby());
    Beat(b);
    Beat(a);
    ASSERT_TRUE(Pump([] { return Network::InLobby() && Network::CountOfRooms() == 1; }));
    // Sari on B and Budi on A make two.
    EXPECT_EQ(Network::CountOfPlayers(), 2) << "the lobby counts the players of every server";

    ASSERT_TRUE(Network::JoinRoom("Konvoi Timur", "rahsia"));
    ASSERT_TRUE(Pump([] { return Network::InRoom(); }));
    // The client connected to A's port, so B's address here shows that the join moved it.
    EXPECT_EQ(Network::ServerAddress(), Address(b));
    EXPECT_EQ(Network::CurrentRoom()->playerCount(), 2);
    ASSERT_TRUE(Pump([&] { return sari.room.players.size() == 2; }));
    EXPECT_EQ(sari.room.players.back().nickName, "Budi");
    // Network is static and outlives the fixture, so clearing `players` would not end its
    // connection.
    Network::Disconnect();
}

TEST_F(SharedLobbyTest, ASilentServersRoomsLeaveTheLobbyAndItsNamesBecomeFree) {
    auto& a = AddServer(redis.address());
    auto& b = AddServer(redis.address());
    auto& watcher = InLobby(a, "Watcher");
    Host(b, "Sari", "Sunyi");
    Beat(a);
    ASSERT_TRUE(Pump([&] { return Listed(watcher, "Sunyi"); }));

    // B stops answering: no heartbeat comes. Within the stale limit the room stays listed...
    a.AdvanceClock(3.0);
    // B's room was already counted, so this checks that it survives a round of A's service after
    // the jump. The stale limit must lie between this 3.0 and the 6.0 reached by the second jump.
    ASSERT_TRUE(Pump([&] { return a.stats().remoteRooms == 1; }, {&b}));
    EXPECT_TRUE(Listed(watcher, "Sunyi"));
    // ...after it, it goes, and its name may be taken here.
    a.AdvanceClock(3.0);
    ASSERT_TRUE(Pump([&] { return !Listed(watcher, "Sunyi"); }, {&b}));
    EXPECT_EQ(a.stats().remoteRooms, 0u);
    watcher.client->CreateRoom("Sunyi", {});
    ASSERT_TRUE(Pump([&] { return watcher.inRoom || watcher.failures > 0; }, {&b}));
    EXPECT_TRUE(watcher.inRoom) << RoomErrorName(watcher.lastError);
}

TEST_F(SharedLobbyTest, WithoutRedisAServerSaysSoAndServesItsOwnRooms) {
    // Nothing is started on this port. AddServer still expects Start to succeed, so an unreachable
    // Redis may not keep a server from running.
    auto& lonely = AddServer("127.0.0.1:" + std::to_string(FreeLoopbackPort()));
    EXPECT_TRUE(Logged("Shared lobby: cannot reach Redis")) << (log.empty() ? "" : log.back());
    auto& host = Host(lonely, "Sari", "Sendiri");
    auto& guest = InLobby(lonely, "Dewi");
    // No Beat is needed: a server lists its own rooms without the shared lobby.
    ASSERT_TRUE(Pump([&] { return Listed(guest, "Sendiri"); }));
    guest.client->JoinRoom("Sendiri", "");
    ASSERT_TRUE(Pump([&] { return guest.inRoom; }));
    EXPECT_EQ(host.room.players.size(), 2u);
}

}  // namespace
}  // namespace kv::test
