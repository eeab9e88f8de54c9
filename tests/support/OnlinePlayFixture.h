#pragma once
// The play scene's online half on a headless engine against the embedded room server, with
// real room clients on loopback as the other players.
#include "app/console/EmbeddedRooms.h"
#include "game/online/OnlineManager.h"
#include "platform/jobs.h"
#include "tests/support/GameFixture.h"
#include "tests/support/RoomPlayers.h"

#include <chrono>
#include <thread>

namespace kv::test {

/// How long a test's room peers wait for each other: a frame that builds a truck can take
/// seconds on a loaded machine, with nobody polling the sockets meanwhile.
inline constexpr uint32_t kRoomTestPatienceMs = 60000;

class OnlinePlayFixture : public GameFixture {
protected:
    OnlinePlayFixture() {
        InstallEmbeddedRoomServer();
        Prefs().SetString("Username", "Budi");
        // A frame that builds a truck can take seconds on a loaded machine, with nobody polling
        // the sockets meanwhile: no side may take that silence for a lost connection.
        Network::settings().disconnectTimeout = kPatience / 1000.0f;
    }
    static constexpr uint32_t kPatience = kRoomTestPatienceMs;

    /// Ticks the engine and polls the other players until `done`; each round lets the worker
    /// finish what it was given first (a livery's encoding), so the next frame sees it. Bounded
    /// by a count of rounds.
    bool Run(const std::function<bool()>& done, int rounds = 3000) {
        for (int i = 0; i < rounds; ++i) {
            BackgroundJob::WaitForAll();
            engine->Tick();
            for (auto& p : others) p->client->Poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    uint16_t Port() {
        std::string address = Network::ServerAddress();
        return static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
    }
    RecordingPlayer& Other(const std::string& nick) {
        others.push_back(std::make_unique<RecordingPlayer>(Port(), nick, std::string(), kPatience));
        auto& p = *others.back();
        EXPECT_TRUE(Run([&] { return p.connected; }));
        return p;
    }
    /// Opens the online play scene and waits in the lobby.
    OnlineManager* OpenLobby() {
        OpenPlay("Online");
        auto* manager = FindObjectOfType<OnlineManager>();
        EXPECT_NE(manager, nullptr);
        EXPECT_TRUE(Run([] { return Network::InLobby(); })) << ClientStateName(Network::NetworkClientState());
        return manager;
    }
    /// Opens the lobby and creates the room `name`; null unless this player is in it with a truck.
    OnlineManager* OpenRoom(const std::string& name) {
        OnlineManager* manager = OpenLobby();
        if (!manager) return nullptr;
        manager->RoomNameInput->SetText(name);
        manager->ButtonCreateRoom();
        const bool ready = Run([manager] { return Network::InRoom() && manager->Player != nullptr; });
        EXPECT_TRUE(ready) << "no room, or no truck in it";
        return ready ? manager : nullptr;
    }

    std::vector<std::unique_ptr<RecordingPlayer>> others;
};

}  // namespace kv::test
