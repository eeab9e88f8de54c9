#pragma once
// One load bot: a real room client, where it is (connected, in its room), the rooms its lobby
// lists and the latencies of the streams it receives.
#include "services/net/RoomClient.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv::loadbots {

using Clock = std::chrono::steady_clock;

inline int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct Bot : RoomEvents {
    std::unique_ptr<RoomClient> client;
    RoomClientOptions options;  ///< how it connects (server, name, ticket, the address it sends from)
    bool connected = false, inRoom = false, failed = false, inLobby = false;
    int actor = 0;
    int calls = 0;
    std::map<std::string, std::string> listed;  ///< room name → the server hosting it ("" for this one)
    std::vector<int64_t>* latencies = nullptr;

    /// Connects (anew) to `port` on 127.0.0.1, forgetting the connection it had.
    void Connect(uint16_t port) {
        client.reset();
        connected = inRoom = failed = inLobby = false;
        options.host = "127.0.0.1";
        options.port = port;
        client = std::make_unique<RoomClient>(options, *this);
    }

    void OnConnected(int) override { connected = true; }
    void OnDisconnected(DisconnectCause) override { failed = true; }
    void OnRoomFailed(bool, RoomError, const std::string&) override { failed = true; }
    void OnLobbyJoined() override { inLobby = true; }
    void OnRoomList(const std::vector<RoomInfo>& rooms, int, int, int) override {
        for (auto& r : rooms)
            if (r.removedFromList) listed.erase(r.name);
            else listed[r.name] = r.serverAddress;
    }
    void OnRoomJoined(const Room&, int a) override {
        inRoom = true;
        inLobby = false;
        actor = a;
    }
    void OnRoomLeft() override { inRoom = false; }
    void OnRpc(int, int, const std::string&, const NetArgs&, double) override { ++calls; }
    void OnStream(int, int, const Bytes& data, double) override {
        if (!latencies || data.size() < sizeof(int64_t)) return;
        int64_t sent = 0;
        std::memcpy(&sent, data.data(), sizeof sent);
        latencies->push_back(NowNs() - sent);
    }
};

}  // namespace kv::loadbots
