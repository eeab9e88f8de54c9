// Two kestrovan-server processes, as an operator runs them, on different ports of this machine,
// sharing one PostgreSQL and one Redis of the test's own: one game across both. An account made
// on one signs in on the other, a name is one account's however the servers are asked, a rename
// ends the old ticket everywhere (the room hello too), a message reaches the games of both, and
// an address's limits and wrong passwords count once across both.
#include "game/remote/FirebaseManager.h"
#include "platform/remote.h"
#include "platform/ui.h"
#include "server/accounts/SessionToken.h"
#include "tests/support/LoopbackHttp.h"
#include "tests/support/RoomPlayers.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/ServiceProcesses.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <thread>

namespace kv::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Written into both servers' HTTP config files, where the operator's command finds it.
constexpr const char* kOperatorToken = "operator-token-for-shared-tests";

// A status of 0 means that no answer came at all, which no expected status matches. `retryAfter`
// is the Retry-After header, empty when the server sent none.
struct Reply {
    int status = 0;
    json body;
    std::string retryAfter;
};

// SetUp prepares the database, Redis and secret that both servers will share, but starts no
// server: each test calls StartServers first, with the limits it needs, and only then may use A()
// and B(). Room players are made through AddPlayer or InLobby and move forward only while Pump
// polls them.
class SharedServersTest : public SceneFixture {
protected:
    // One running server with the folder that holds its two config files. The HTTP port is TCP and
    // the room port UDP, so they are picked separately.
    struct Server {
        fs::path dir;
        int httpPort = 0;
        uint16_t roomPort = 0;
        ServerProcess process;
        std::string base() const { return "http://127.0.0.1:" + std::to_string(httpPort); }
    };

    // A machine without PostgreSQL or Redis skips the test, while one that has them and cannot
    // start them fails it. Both ways return before `root` is set, which TearDown allows for.
    void SetUp() override {
        std::string why;
        bool missing = false;
        cluster = SharedPostgres(why, &missing);
        if (!cluster && missing) GTEST_SKIP() << "no shared-servers test: " << why;
        ASSERT_NE(cluster, nullptr) << why;
        const bool redisUp = redis.Start(why);
        if (!redisUp && redis.missing()) GTEST_SKIP() << "no shared-servers test: " << why;
        ASSERT_TRUE(redisUp) << why;
        // The PostgreSQL cluster is shared, so each test gets a database of its own and finds no
        // accounts or names left by another.
        database = FreshDatabase(*cluster);
        root = ServiceFolder("shared-servers");
        // Both servers get this one secret; with a secret each, a ticket made by one would not be
        // good on the other.
        secret = server::NewAccountSecret();
    }
    // The players go first, while their servers still run, and the servers stop before their
    // folders are deleted. An empty root means SetUp ended early and there is nothing to remove.
    // The error code keeps a failed removal from throwing.
    void TearDown() override {
        players.clear();
        for (auto& s : servers) s->process.Stop();
        engine.reset();
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }

    // Limits wide enough that the account calls of an ordinary test, all from one address, are not
    // refused: the naming race alone makes 60 renames.
    static json Roomy() { return {{"account_burst", 1000}, {"account_calls_per_minute", 6000}}; }
    /// Starts servers "a" and "b" on one database and one Redis, with these HTTP limits; the
    /// rooms admit players without a ticket (as guests) when `guests` says so.
    void StartServers(json limits = Roomy(), bool guests = false) {
        for (const char* name : {"a", "b"}) {
            auto s = std::make_unique<Server>();
            s->dir = root / name;
            fs::create_directories(s->dir);
            s->httpPort = FreeLoopbackPort();
            // Asked for as a datagram port, because a port free for TCP may be taken for UDP.
            s->roomPort = static_cast<uint16_t>(FreeLoopbackPort(SOCK_DGRAM));
            // The database, secret and limits are the same in both files, and just the port
            // differs. The unnamed stream has closed the file by the time the process starts and
            // reads it.
            std::ofstream(s->dir / "server-http.json")
                << json{{"http_bind", "127.0.0.1"}, {"http_port", s->httpPort}, {"database", database},
                        {"operator_token", kOperatorToken}, {"account_secret", secret}, {"http_limits", limits}}.dump(2);
            // Each server gives the shared Redis its own room address, while the common prefix
            // puts both in one lobby.
            std::string room = "127.0.0.1:" + std::to_string(s->roomPort);
            std::ofstream(s->dir / "server.json")
                << json{{"rooms", {{"bind", "127.0.0.1"}, {"port", s->roomPort}, {"allowGuests", guests}}},
                        {"lobby", {{"redis", redis.address()}, {"prefix", "kv-shared-test:"}, {"publicAddress", room}}}}.dump(2);
            std::string why;
            ASSERT_TRUE(s->process.Start(s->dir, {"--config", (s->dir / "server.json").string(), "--http-config",
                                                  (s->dir / "server-http.json").string()},
                                         s->httpPort, why))
                << why;
            // Added in starting order, which is what makes the first one A() and the second B().
            servers.push_back(std::move(s));
        }
    }
    Server& A() { return *servers[0]; }
    Server& B() { return *servers[1]; }

    // A client is made for each call, so no connection is carried over from one server or call to
    // the next. A body that is not JSON parses to a discarded value instead of throwing, and a
    // call without an answer returns the empty Reply.
    static Reply Post(Server& s, const std::string& call, const json& body) {
        httplib::Client client("127.0.0.1", s.httpPort);
        client.set_read_timeout(10, 0);
        auto res = client.Post("/account/" + call, body.dump(), "application/json");
        if (!res) return {};
        return {res->status, json::parse(res->body, nullptr, false), res->get_header_value("Retry-After")};
    }
    // With `create` false an unknown device gets 404 instead of an account, which lets a test tell
    // finding an account from making one.
    static Reply Login(Server& s, const std::string& device, bool create = true) {
        return Post(s, "login", {{"device_id", device}, {"create_account", create}});
    }
    // Makes the account if the device has none yet, and returns its ticket, or an empty string
    // when the answer holds none.
    static std::string SignIn(Server& s, const std::string& device) {
        Reply r = Login(s, device);
        EXPECT_EQ(r.status, 200) << r.body.dump();
        return r.body.value("session_ticket", "");
    }
    // A rename that succeeds answers with a new session ticket and ends the one it was called
    // with, so the caller has to go on with the ticket from the reply.
    static Reply Rename(Server& s, const std::string& ticket, const std::string& name) {
        return Post(s, "display-name", {{"session_ticket", ticket}, {"display_name", name}});
    }

    // The players are held by pointer, so a reference returned here stays good when the vector
    // grows. `from` is the local address the player calls from, which lets one machine stand for
    // several addresses.
    RecordingPlayer& AddPlayer(uint16_t port, const std::string& nick, const std::string& ticket = {},
                               const std::string& from = {}) {
        players.push_back(std::make_unique<RecordingPlayer>(port, nick, ticket, 3000, from));
        return *players.back();
    }
    /// Polls every room client until `done` holds (bounded by a count of polls).
    bool Pump(const std::function<bool()>& done, int polls = 5000) {
        // All players are polled, not just the one waited for, so hosts stay connected while a
        // guest acts. With a sleep of 1 ms after each round, 5000 polls last at least five
        // seconds.
        for (int i = 0; i < polls; ++i) {
            for (auto& p : players) p->client->Poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Connects without a ticket, so the servers must have been started with guests allowed.
    // Waiting for either outcome makes a refusal show at once instead of after the whole wait.
    RecordingPlayer& InLobby(uint16_t port, const std::string& nick, const std::string& from = {}) {
        auto& p = AddPlayer(port, nick, {}, from);
        EXPECT_TRUE(Pump([&] { return p.connected || p.disconnected; }));
        EXPECT_TRUE(p.connected) << nick;
        p.client->JoinLobby();
        EXPECT_TRUE(Pump([&] { return p.inLobby; }));
        return p;
    }
    /// Tries `password` on `room`; true when it joined.
    bool TryPassword(RecordingPlayer& p, const std::string& room, const std::string& password) {
        // Failures add up over a player's life, so a new one is seen by comparing with the count
        // before this try; the same player guesses several times.
        int before = p.failures;
        p.client->JoinRoom(room, password);
        EXPECT_TRUE(Pump([&] { return p.inRoom || p.failures > before; }));
        return p.inRoom;
    }

    // Not owned: the cluster is shared and outlives the fixture.
    PostgresProcess* cluster = nullptr;
    RedisProcess redis;
    std::string database, secret;
    fs::path root;
    std::vector<std::unique_ptr<Server>> servers;
    std::vector<std::unique_ptr<RecordingPlayer>> players;
};

TEST_F(SharedServersTest, AnAccountMadeOnOneSignsInOnTheOther) {
    StartServers();
    Reply made = Login(A(), "device-shared-001");
    ASSERT_EQ(made.status, 200) << made.body.dump();
    EXPECT_TRUE(made.body["newly_created"].get<bool>());

    // Sent without leave to create, so a 200 can only mean that B found the account made on A.
    Reply there = Login(B(), "device-shared-001", false);
    ASSERT_EQ(there.status, 200) << there.body.dump();
    EXPECT_EQ(there.body["player_id"], made.body["player_id"]);
    EXPECT_FALSE(there.body["newly_created"].get<bool>());
    EXPECT_EQ(Login(B(), "device-never-seen", false).status, 404);

    // A ticket from one is good on the other, and what one stores the other reads.
    Reply renamed = Rename(B(), made.body["session_ticket"], "Budi Santoso");
    ASSERT_EQ(renamed.status, 200) << renamed.body.dump();
    // The ticket comes from B's rename and is used on A, which has to accept it and return the new
    // name.
    Reply info = Post(A(), "info", {{"session_ticket", renamed.body["session_ticket"]}});
    EXPECT_EQ(info.body, (json{{"player_id", made.body["player_id"]}, {"display_name", "Budi Santoso"}}));
    // A's log must show its accounts kept in PostgreSQL.
    EXPECT_NE(A().process.log().find("in PostgreSQL postgresql:///"), std::string::npos) << A().process.log();
}

TEST_F(SharedServersTest, ANameTakenOnOneIsRefusedOnTheOtherAlsoWhenBothAreAskedAtOnce) {
    StartServers();
    std::string onA = SignIn(A(), "device-name-a-01"), onB = SignIn(B(), "device-name-b-01");
    ASSERT_EQ(Rename(A(), onA, "Budi Santoso").status, 200);
    // The bytes D0 BE are U+043E. The name differs from the taken one in case and in that letter,
    // and still counts as the same name.
    Reply lookAlike = Rename(B(), onB, "budi sant\xd0\xbeso");  // a Cyrillic o
    EXPECT_EQ(lookAlike.status, 409);
    EXPECT_EQ(lookAlike.body.value("error", ""), "NameNotAvailable");

    // Both servers asked for one free name at the same moment: exactly one account gets it.
    std::string tickets[2] = {SignIn(A(), "device-race-a-01"), SignIn(B(), "device-race-b-01")};
    // One round may miss the overlap, so the race is run 30 times, each with a name nobody has
    // taken yet.
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        std::string name = "Sopir Nomor " + std::to_string(round);
        Reply replies[2];
        // Both threads count themselves in and spin until the count is 2, so the two renames leave
        // as close together as can be.
        std::atomic<int> ready{0};
        auto ask = [&](int i) {
            httplib::Client client("127.0.0.1", (i == 0 ? A() : B()).httpPort);
            client.Get("/config");  // the connection is made before the race starts
            ++ready;
            while (ready < 2) std::this_thread::yield();
            auto res = client.Post("/account/display-name", json{{"session_ticket", tickets[i]}, {"display_name", name}}.dump(),
                                   "application/json");
            // Each thread writes its own element, and they are read after both joins, so no lock
            // is needed. A request without an answer leaves status 0 and fails the comparison
            // below.
            if (res) replies[i] = {res->status, json::parse(res->body, nullptr, false), ""};
        };
        std::thread first(ask, 0), second(ask, 1);
        first.join();
        second.join();
        // A multiset, because either server may win: 200 with 409 matches in both orders, while
        // two winners or two refusals do not.
        std::multiset<int> statuses{replies[0].status, replies[1].status};
        ASSERT_EQ(statuses, (std::multiset<int>{200, 409})) << replies[0].body.dump() << " " << replies[1].body.dump();
        // Winning ended the ticket the winner used, so the next round needs the new one; the
        // loser's is still good.
        for (int i = 0; i < 2; ++i)
            if (replies[i].status == 200) tickets[i] = replies[i].body["session_ticket"];
    }
}

TEST_F(SharedServersTest, ARenameOnOneEndsTheOldTicketOnTheOtherAlsoAtTheRoomHello) {
    StartServers();
    std::string old = SignIn(A(), "device-rename-01");
    Reply renamed = Rename(A(), old, "Sari Dewi");
    ASSERT_EQ(renamed.status, 200);
    std::string current = renamed.body["session_ticket"];

    EXPECT_EQ(Post(B(), "info", {{"session_ticket", old}}).status, 401);
    EXPECT_EQ(Post(B(), "info", {{"session_ticket", current}}).status, 200);

    // The nick is the account's present name, so the old ticket is the one thing wrong with this
    // hello.
    auto& stale = AddPlayer(B().roomPort, "Sari Dewi", old);
    ASSERT_TRUE(Pump([&] { return stale.connected || stale.disconnected; }));
    EXPECT_FALSE(stale.connected) << "the room server of the other asks the shared accounts";
    // The nick differs from the account's name on purpose: with a good ticket the server gives the
    // player the account's name and not the one asked for.
    auto& fresh = AddPlayer(B().roomPort, "Someone", current);
    ASSERT_TRUE(Pump([&] { return fresh.connected || fresh.disconnected; }));
    EXPECT_TRUE(fresh.connected);
    EXPECT_EQ(fresh.givenName, "Sari Dewi");
    // The log gives the reason, so a connection lost for some other cause does not pass for this
    // refusal.
    EXPECT_NE(B().process.log().find("the session was ended by a rename or an unlink"), std::string::npos) << B().process.log();
}

TEST_F(SharedServersTest, AMessagePostedToOneReachesAGameOfTheOther) {
    StartServers();
    fs::path data = root / "game";
    fs::create_directories(data);
    StartEngine(nullptr, data.string());
    RemoteSettings remote;
    // The game is pointed at B before its manager is created, while the message below goes in
    // through A.
    remote.serverUrl = B().base();
    RemoteService::Configure(remote);
    auto* manager = GameObject::Create("FirebaseManager")->AddComponent<FirebaseManager>();
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* popup = GameObject::Create("PopupPanel", canvas->transform());
    // Hidden from the start, so that finding it active later shows the message arrived.
    popup->SetActive(false);
    manager->popupPanel = popup;
    manager->UpdatePanel = GameObject::Create("UpdatePanel", canvas->transform());
    manager->downloadButton = GameObject::Create("Download", popup->transform())->AddComponent<Button>();
    // Waits for the manager to log that it is ready, for at most 20 seconds, before the polling is
    // given time to run.
    RunUntilReal(*engine, [&] { return Logged("Firebase fully initialized"); }, 20.0);
    engine->RunFor(2.5);  // the first poll learns where the messages stand

    // The operator's own command, against the other server.
    ProcessRun posted = RunProgram("kestrovan-server",
                                   "message --http-config " + (A().dir / "server-http.json").string() +
                                       " --title 'Bus Kestrovan' --url https://varnoth.example/bus",
                                   (root / "message.err").string());
    ASSERT_EQ(posted.status, 0) << ReadFile(root / "message.err");
    // The wait may also end by running out of time, so the popup is checked again after it.
    RunUntilReal(*engine, [&] { return popup->activeSelf(); }, 20.0);
    ASSERT_TRUE(popup->activeSelf()) << "the game polls the other server every 2 s";
    EXPECT_EQ(manager->Url, "https://varnoth.example/bus");
}

TEST_F(SharedServersTest, AnAddressesLimitsAndWrongPasswordsCountAcrossBoth) {
    // Six calls at once and then 0.01 a minute, or one more in 100 minutes, so none comes back
    // while the test runs. Guests are let in because the room players below bring no tickets.
    StartServers({{"account_burst", 6}, {"account_calls_per_minute", 0.01}}, true);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Login(A(), "device-limit-001").status, 200) << i;
        EXPECT_EQ(Login(B(), "device-limit-001").status, 200) << i;
    }
    // Each server has answered three calls itself. If they counted apart, both would still have
    // three left and answer 200.
    for (Server* s : {&A(), &B()}) {
        Reply refused = Login(*s, "device-limit-001");
        EXPECT_EQ(refused.status, 429) << "the six calls this address may make were made, three on each";
        EXPECT_FALSE(refused.retryAfter.empty());
    }

    // The hosts and the guessers call from different addresses, so the wait the guessers earn does
    // not touch the hosts.
    auto& hostA = InLobby(A().roomPort, "Tuan Rumah A");
    auto& hostB = InLobby(B().roomPort, "Tuan Rumah B");
    RoomOptions locked;
    locked.password = "kunci1";
    hostA.client->CreateRoom("Rahasia Satu", locked);
    locked.password = "kunci2";
    hostB.client->CreateRoom("Rahasia Dua", locked);
    // Both rooms have to exist before the guessing starts, or a try would fail for want of a room
    // and not for its password.
    ASSERT_TRUE(Pump([&] { return hostA.inRoom && hostB.inRoom; }));

    // Three wrong tries are free wherever they are made; the fourth makes the address wait on both.
    auto& onA = InLobby(A().roomPort, "Penebak Satu", "127.0.0.3");
    auto& onB = InLobby(B().roomPort, "Penebak Dua", "127.0.0.3");
    EXPECT_FALSE(TryPassword(onA, "Rahasia Satu", "salah1"));
    EXPECT_FALSE(TryPassword(onB, "Rahasia Dua", "salah2"));
    EXPECT_FALSE(TryPassword(onA, "Rahasia Satu", "salah3"));
    // The third wrong try is still answered as a plain wrong password: the free tries are used up,
    // but no wait has begun.
    EXPECT_EQ(onA.lastFailure, "wrong password");
    EXPECT_FALSE(TryPassword(onB, "Rahasia Dua", "salah4"));
    // The right password, and on A, which has seen two wrong tries itself. It is refused because
    // the fourth one, made on B, started the wait for the address on both servers.
    EXPECT_FALSE(TryPassword(onA, "Rahasia Satu", "kunci1"));
    EXPECT_EQ(onA.lastFailure, "too many wrong passwords: wait before trying again");

    // The same room and password from another address get in at once, so the wait belongs to the
    // address and not to the room.
    auto& other = InLobby(A().roomPort, "Tamu Jujur", "127.0.0.4");
    EXPECT_TRUE(TryPassword(other, "Rahasia Satu", "kunci1")) << "another address never waits";
}

}  // namespace
}  // namespace kv::test
