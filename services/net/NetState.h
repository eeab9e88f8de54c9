#pragma once
// The multiplayer client's per-engine state behind platform/multiplayer.h: the nickname, the
// client state, the room the player is in, the networked views by id and the templates by
// network name. The room connection itself (RoomLink) feeds it events on the main thread.
#include "engine/core/Engine.h"
#include "platform/multiplayer.h"
#include "services/net/EmbeddedServer.h"
#include "services/net/RoomLink.h"

#include <deque>
#include <functional>
#include <mutex>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class NetState final : public EngineService, public EngineSystem, public RoomEvents {
public:
    NetState();
    ~NetState() override;
    static NetState& Get() { return Engine::Current().Service<NetState>(); }

    SystemSlot slot() const override { return SystemSlot::Network; }
    void BeginFrame() override;
    void EndFrame() override;

    // ---- events from the link (main thread, inside Poll) ----
    void OnConnected(int playerCount) override;
    void OnNickName(const std::string& name) override;
    void OnDisconnected(DisconnectCause cause) override;
    void OnLobbyJoined() override;
    void OnLobbyLeft() override;
    void OnRoomList(const std::vector<RoomInfo>& rooms, int playersOnline, int roomCount, int playersInRooms) override;
    void OnCounts(int playersOnline, int roomCount, int playersInRooms);
    void OnRoomCreated() override;
    void OnRoomFailed(bool creating, RoomError error, const std::string& message) override;
    void OnRoomJoined(const Room& room, int localActor) override;
    void OnRoomLeft() override;
    void OnKicked(const std::string& room, const std::string& by) override;
    void OnPlayerEntered(const Player& player) override;
    void OnPlayerLeft(int actorNumber) override;
    void OnMasterChanged(int actorNumber) override;
    void OnRoomFlags(bool open, bool visible) override;
    void OnRoomProperties(const Properties& changed) override;
    void OnPlayerProperties(int actorNumber, const Properties& changed) override;
    void OnInstantiate(int ownerActor, int viewID, const std::string& templateName, const Vector3& position,
                       const Quaternion& rotation, int viewCount) override;
    void OnDestroy(int viewID) override;
    void OnRpc(int senderActor, int viewID, const std::string& name, const NetArgs& args, double timestamp) override;
    void OnStream(int senderActor, int viewID, const Bytes& data, double timestamp) override;
    void OnLiveryChunk(int viewID, const Bytes& chunk) override;

    // ---- used by Network and NetworkView ----
    void Register(NetworkView* view);
    void Unregister(NetworkView* view);
    NetworkView* View(int viewID) const;
    Player LocalAsPlayer() const;
    MessageInfo InfoFrom(int actor, int viewID, double timestamp) const;
    void RefreshLocal();
    template <class F>
    void Raise(F&& f) {
        for (auto* cb : FindObjectsOfType<NetworkCallbacks>()) {
            auto* c = dynamic_cast<Component*>(cb);
            if (c && c->isActiveAndEnabled()) f(*cb);
        }
    }
    /// Puts the players' numbers and master flags of `room` in order after a change.
    void SortPlayers();
    void RemoveViewsOf(int actorNumber);
    void ClearRoomViews();

    /// Joins a room another server of the lobby hosts: connects there and joins once connected.
    void JoinElsewhere(std::string address, std::string name, std::string password);
    /// Opens the link to `host`:`port` under the nickname and settings.
    void OpenLink(const std::string& host, uint16_t port);

    /// Starts the in-process server on the settings' embedded address; false if it cannot bind.
    bool StartEmbeddedServer(uint16_t& port);
    void DrainServerLog();

    Engine* engine = nullptr;
    std::unique_ptr<EmbeddedServer> embedded;
    struct ServerLine {
        int level;
        std::string text;
    };
    std::mutex serverLogMutex;              ///< the embedded server logs from its own thread
    std::deque<ServerLine> serverLog;
    NetworkSettings settings;
    std::string nickName;
    ClientState state = ClientState::PeerCreated;
    std::unique_ptr<RoomLink> link;
    bool linkDead = false;       ///< the link reported its end; dropped after its poll
    std::unique_ptr<RoomLink> retiredLink;  ///< a link left for another server; dropped next frame
    /// Listed rooms hosted by other servers of the lobby: name → "host:port".
    std::map<std::string, std::string, std::less<>> roomServers;
    struct Handover {
        std::string address, name, password;
    };
    std::optional<Handover> handover;  ///< a join waiting for the connection to the room's server

    bool inLobby = false;
    std::unique_ptr<Room> room;  ///< the current room; null outside one
    Player local;                ///< the local player (its number is 0 outside a room)
    int playersOnline = 0;
    int roomCount = 0;
    int playersInRooms = 0;

    std::map<int, Ref<NetworkView>> views;
    std::map<std::string, TemplatePtr, std::less<>> templates;
    int nextViewSlot = 1;        ///< next free view number of the local player in this room
    int nextOfflineViewID = 1000000;
    double nextSend = 0.0;       ///< realtime of the next stream tick
};

}  // namespace kv
