#pragma once
// Real room clients against a real room server on loopback, for the server's tests: each player
// records what the server told it. Pump() polls every client until a condition holds (bounded by
// a count of polls, never by a clock reading).
#include "server/rooms/RoomServer.h"
#include "services/net/RoomClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kv::test {

// One remote call as it was received, kept whole so that tests can check sender, target view and
// arguments.
struct Call {
    int sender;
    int viewID;
    std::string name;
    NetArgs args;
};

class RecordingPlayer : public RoomEvents {
public:
    /// `timeoutMs`: how long the server may stay silent before the player gives up.
    /// `localAddress`: the loopback address it sends from (127.0.0.x), to stand for another machine.
    RecordingPlayer(uint16_t port, std::string nick, std::string sessionToken = {}, uint32_t timeoutMs = 3000,
                    std::string localAddress = {}) {
        RoomClientOptions o;
        o.port = port;
        o.localAddress = std::move(localAddress);
        o.nickName = std::move(nick);
        o.sessionToken = std::move(sessionToken);
        o.timeoutMs = timeoutMs;
        client = std::make_unique<RoomClient>(o, *this);
    }

    void OnConnected(int) override { connected = true; }
    void OnNickName(const std::string& name) override { givenName = name; }
    void OnDisconnected(DisconnectCause c) override {
        connected = false;
        disconnected = true;
        cause = c;
    }
    void OnLobbyJoined() override { inLobby = true; }
    void OnLobbyLeft() override { inLobby = false; }
    void OnRoomList(const std::vector<RoomInfo>& list, int, int, int) override {
        ++roomListUpdates;
        for (auto& r : list) rooms[r.name] = r;
    }
    void OnRoomFailed(bool, RoomError e, const std::string& message) override {
        lastError = e;
        lastFailure = message;
        ++failures;
    }
    void OnRoomJoined(const Room& r, int actor) override {
        room = r;
        inRoom = true;
        inLobby = false;
        localActor = actor;
    }
    void OnRoomLeft() override {
        inRoom = false;
        ++roomsLeft;
    }
    void OnKicked(const std::string& roomName, const std::string& by) override { kicks.push_back({roomName, by}); }
    void OnPlayerEntered(const Player& p) override { room.players.push_back(p); }
    void OnPlayerLeft(int actor) override {
        std::erase_if(room.players, [&](const Player& p) { return p.actorNumber == actor; });
        left.push_back(actor);
    }
    void OnMasterChanged(int actor) override { room.masterClientId = actor; }
    void OnRoomFlags(bool open, bool visible) override {
        room.isOpen = open;
        room.isVisible = visible;
    }
    void OnRoomProperties(const Properties& p) override {
        for (auto& [k, v] : p) room.customProperties[k] = v;
    }
    void OnInstantiate(int owner, int viewID, const std::string& name, const Vector3&, const Quaternion&, int) override {
        objects[viewID] = {owner, name};
        events.push_back("instantiate " + std::to_string(viewID));
    }
    void OnDestroy(int viewID) override { objects.erase(viewID); }
    void OnRpc(int sender, int viewID, const std::string& name, const NetArgs& args, double) override {
        calls.push_back({sender, viewID, name, args});
        events.push_back(name);
    }
    void OnLiveryChunk(int viewID, const Bytes& chunk) override {
        liveryChunks.push_back({viewID, chunk});
        events.push_back("livery chunk");
    }
    void OnStream(int sender, int viewID, const Bytes& data, double) override {
        ++streams;
        lastStreamSender = sender;
        lastStreamView = viewID;
        lastStream = data;
    }

    std::unique_ptr<RoomClient> client;
    std::string givenName;  ///< the name the server gave, when it names players by their accounts
    bool connected = false, disconnected = false, inLobby = false, inRoom = false;
    DisconnectCause cause = DisconnectCause::None;
    std::map<std::string, RoomInfo> rooms;
    int roomListUpdates = 0;
    RoomError lastError = RoomError::None;
    std::string lastFailure;  ///< the server's words for the last refusal
    int failures = 0;
    Room room;
    int localActor = 0;
    int roomsLeft = 0;
    struct Kick {
        std::string room, by;
    };
    std::vector<Kick> kicks;  ///< the kick notices, in order
    std::vector<int> left;
    struct Obj {
        int owner;
        std::string name;
    };
    std::map<int, Obj> objects;
    std::vector<Call> calls;
    struct LiveryChunk {
        int viewID;
        Bytes chunk;
    };
    std::vector<LiveryChunk> liveryChunks;
    std::vector<std::string> events;  ///< objects, calls by name and livery chunks, in order
    int streams = 0;
    int lastStreamSender = 0, lastStreamView = 0;
    Bytes lastStream;
};

class RoomServerFixture : public ::testing::Test {
protected:
    explicit RoomServerFixture(server::RoomServerOptions options = {}) {
        options.bindAddress = "127.0.0.1";
        options.log = [this](server::ServerLogLevel, const std::string& line) {
            std::lock_guard lock(logMutex);
            serverLog.push_back(line);
        };
        server = std::make_unique<server::RoomServerThread>(std::move(options));
        std::string error;
        if (!server->Start(error)) ADD_FAILURE() << error;
    }

    RecordingPlayer& AddPlayer(const std::string& nick, const std::string& sessionToken = {},
                               const std::string& localAddress = {}) {
        players.push_back(std::make_unique<RecordingPlayer>(server->port(), nick, sessionToken, 3000, localAddress));
        return *players.back();
    }
    /// A connected player waiting in the lobby (from `localAddress`, when given).
    RecordingPlayer& Connect(const std::string& nick, const std::string& localAddress = {}) {
        auto& p = AddPlayer(nick, {}, localAddress);
        EXPECT_TRUE(Pump([&] { return p.connected; })) << nick << " did not connect";
        p.client->JoinLobby();
        EXPECT_TRUE(Pump([&] { return p.inLobby; }));
        return p;
    }
    /// Polls every client until `done` holds; false if it still does not after `polls` rounds.
    bool Pump(const std::function<bool()>& done, int polls = 4000) {
        for (int i = 0; i < polls; ++i) {
            for (auto& p : players) p->client->Poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    /// Polls for a little while so that anything in flight arrives (used to show that nothing does).
    void Settle(int polls = 100) {
        Pump([] { return false; }, polls);
    }
    bool ServerLogged(const std::string& fragment) {
        std::lock_guard lock(logMutex);
        for (auto& l : serverLog)
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    }

    void CreateAndJoin(RecordingPlayer& p, const std::string& name, RoomOptions options = {}) {
        p.client->CreateRoom(name, options);
        // Stops on a refusal too, so a rejected room fails at once with its error name instead of
        // using up every poll.
        ASSERT_TRUE(Pump([&] { return p.inRoom || p.failures > 0; }));
        ASSERT_TRUE(p.inRoom) << RoomErrorName(p.lastError);
    }
    void Join(RecordingPlayer& p, const std::string& name, const std::string& password = {}) {
        // Counts from the failures so far: with 2 already recorded, only a third ends the wait. A
        // refusal passes the assertion, so callers check inRoom or lastError themselves.
        int before = p.failures;
        p.client->JoinRoom(name, password);
        ASSERT_TRUE(Pump([&] { return p.inRoom || p.failures > before; }));
    }

    // Members are destroyed in reverse order: the players go first, then the server, and last the
    // log and mutex its callback uses. Keep the server declared after those two.
    std::mutex logMutex;
    std::vector<std::string> serverLog;
    std::unique_ptr<server::RoomServerThread> server;
    std::vector<std::unique_ptr<RecordingPlayer>> players;
};

}  // namespace kv::test
