// Several room servers sharing one lobby through a real redis-server on loopback, started by the
// test in a temporary folder. The servers are serviced on the test's thread, and their heartbeats
// come when the test moves a server's clock on, so nothing here waits on the wall clock but the
// start of redis-server itself.
#include "platform/multiplayer.h"
#include "server/rooms/RoomServer.h"
#include "tests/support/RoomPlayers.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace kv::test {
namespace {

namespace fs = std::filesystem;

int FreeTcpPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool Accepts(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

std::string RedisBinary() {
    for (const char* p : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
        if (fs::exists(p)) return p;
    return {};
}

/// redis-server on a free loopback port, with nothing saved; stopped with the object.
class RedisProcess {
public:
    bool Start(std::string& why) {
        std::string binary = RedisBinary();
        if (binary.empty()) {
            why = "redis-server is not installed (Debian package redis-server)";
            return false;
        }
        dir_ = fs::temp_directory_path() / ("kestrovan-redis-" + std::to_string(getpid()) + "-" + std::to_string(++count_));
        fs::create_directories(dir_);
        port_ = FreeTcpPort();
        std::string port = std::to_string(port_), folder = dir_.string();
        pid_ = fork();
        if (pid_ == 0) {
            // Goes with the test process, however that ends; prints nothing into its output.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(binary.c_str(), binary.c_str(), "--port", port.c_str(), "--bind", "127.0.0.1", "--save", "",
                  "--appendonly", "no", "--dir", folder.c_str(), "--logfile", "redis.log", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Waiting for a process to start is the one wait here: bounded, 10 s at most.
        for (int i = 0; i < 1000; ++i) {
            if (Accepts(port_)) return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                why = "redis-server stopped at once (see " + (dir_ / "redis.log").string() + ")";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        why = "redis-server did not accept connections on port " + port;
        return false;
    }
    ~RedisProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    static inline int count_ = 0;
    fs::path dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

class SharedLobbyTest : public SceneFixture {
protected:
    void SetUp() override {
        std::string why;
        if (!redis.Start(why)) GTEST_SKIP() << "no shared-lobby test: " << why;
    }
    void TearDown() override {
        players.clear();
        servers.clear();
    }

    server::RoomServer& AddServer(const std::string& redisAddress) {
        server::RoomServerOptions o;
        o.registry.redis = redisAddress;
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
        for (int i = 0; i < 4000; ++i) {
            for (auto& s : servers)
                if (std::find(silent.begin(), silent.end(), s.get()) == silent.end()) s->Service(0);
            for (auto& p : players) p->client->Poll();
            engine->TickFrames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    RecordingPlayer& InLobby(server::RoomServer& s, const std::string& nick) {
        players.push_back(std::make_unique<RecordingPlayer>(s.port(), nick));
        auto& p = *players.back();
        EXPECT_TRUE(Pump([&] { return p.connected; }));
        p.client->JoinLobby();
        EXPECT_TRUE(Pump([&] { return p.inLobby; }));
        return p;
    }
    RecordingPlayer& Host(server::RoomServer& s, const std::string& nick, const std::string& room, RoomOptions options = {}) {
        auto& p = InLobby(s, nick);
        p.client->CreateRoom(room, options);
        EXPECT_TRUE(Pump([&] { return p.inRoom || p.failures > 0; }));
        EXPECT_TRUE(p.inRoom) << RoomErrorName(p.lastError);
        return p;
    }
    static bool Listed(RecordingPlayer& p, const std::string& room) {
        auto it = p.rooms.find(room);
        return it != p.rooms.end() && !it->second.removedFromList;
    }
    bool Logged(const std::string& fragment) const {
        return std::any_of(log.begin(), log.end(), [&](auto& l) { return l.find(fragment) != std::string::npos; });
    }
    static std::string Address(const server::RoomServer& s) { return "127.0.0.1:" + std::to_string(s.port()); }

    RedisProcess redis;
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
    Beat(b);
    Beat(a);
    ASSERT_TRUE(Pump([&] { return watcher.rooms["Konvoi Timur"].playerCount == 2; }));
    for (auto* p : {&second, &sari}) p->client->LeaveRoom();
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
    EXPECT_EQ(Network::CountOfPlayers(), 2) << "the lobby counts the players of every server";

    ASSERT_TRUE(Network::JoinRoom("Konvoi Timur", "rahsia"));
    ASSERT_TRUE(Pump([] { return Network::InRoom(); }));
    EXPECT_EQ(Network::ServerAddress(), Address(b));
    EXPECT_EQ(Network::CurrentRoom()->playerCount(), 2);
    ASSERT_TRUE(Pump([&] { return sari.room.players.size() == 2; }));
    EXPECT_EQ(sari.room.players.back().nickName, "Budi");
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
    auto& lonely = AddServer("127.0.0.1:" + std::to_string(FreeTcpPort()));
    EXPECT_TRUE(Logged("Shared lobby: cannot reach Redis")) << (log.empty() ? "" : log.back());
    auto& host = Host(lonely, "Sari", "Sendiri");
    auto& guest = InLobby(lonely, "Dewi");
    ASSERT_TRUE(Pump([&] { return Listed(guest, "Sendiri"); }));
    guest.client->JoinRoom("Sendiri", "");
    ASSERT_TRUE(Pump([&] { return guest.inRoom; }));
    EXPECT_EQ(host.room.players.size(), 2u);
}

}  // namespace
}  // namespace kv::test
