#pragma once
// The multiplayer client's per-engine state behind platform/multiplayer.h: the nickname, the
// client state, the room the player is in, the networked views by id and the templates by
// network name. The room connection itself (RoomLink) feeds it events on the main thread.
#include "engine/core/Engine.h"
#include "platform/multiplayer.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv {

/// The open connection to a room server, as NetState drives it. Every operation only queues a
/// request; answers come back through NetState's handlers during Poll.
class RoomLink {
public:
    virtual ~RoomLink() = default;
    virtual void Poll() = 0;
    virtual void Close() = 0;
    virtual std::string Address() const = 0;
    virtual void JoinLobby() = 0;
    virtual void LeaveLobby() = 0;
    virtual void CreateRoom(const std::string& name, const RoomOptions& options) = 0;
    virtual void JoinRoom(const std::string& name, const std::string& password) = 0;
    virtual void LeaveRoom() = 0;
    virtual void SetRoomFlags(bool open, bool visible) = 0;
    virtual void SetRoomProperties(const Properties& props) = 0;
    virtual void SetPlayerProperties(const Properties& props) = 0;
    virtual void Kick(int actorNumber) = 0;
    virtual void Instantiate(int viewID, const std::string& templateName, const Vector3& position,
                             const Quaternion& rotation, uint8_t group, int viewCount) = 0;
    virtual void Destroy(int viewID) = 0;
    virtual void Rpc(int viewID, const std::string& name, RpcTarget target, int toActor, const NetArgs& args) = 0;
    virtual void Stream(int viewID, const Bytes& data) = 0;
};

/// Makes the link for the settings (the ENet client); set by the net service at start-up.
using RoomLinkFactory = std::function<std::unique_ptr<RoomLink>(const NetworkSettings&, const std::string& nickName,
                                                                class NetState& state)>;

class NetState final : public EngineService, public EngineSystem {
public:
    NetState();
    ~NetState() override;
    static NetState& Get() { return Engine::Current().Service<NetState>(); }

    void BeginFrame() override;
    void EndFrame() override;

    // ---- events from the link (main thread, inside Poll) ----
    void OnConnected(int playerCount);
    void OnDisconnected(DisconnectCause cause);
    void OnLobbyJoined();
    void OnLobbyLeft();
    void OnRoomList(const std::vector<RoomInfo>& rooms, int playersOnline, int roomCount, int playersInRooms);
    void OnCounts(int playersOnline, int roomCount, int playersInRooms);
    void OnRoomCreated();
    void OnRoomFailed(bool creating, RoomError error, const std::string& message);
    void OnRoomJoined(const Room& room, int localActor);
    void OnRoomLeft();
    void OnPlayerEntered(const Player& player);
    void OnPlayerLeft(int actorNumber);
    void OnMasterChanged(int actorNumber);
    void OnRoomFlags(bool open, bool visible);
    void OnRoomProperties(const Properties& changed);
    void OnPlayerProperties(int actorNumber, const Properties& changed);
    void OnInstantiate(int ownerActor, int viewID, const std::string& templateName, const Vector3& position,
                       const Quaternion& rotation, int viewCount);
    void OnDestroy(int viewID);
    void OnRpc(int senderActor, int viewID, const std::string& name, const NetArgs& args, double timestamp);
    void OnStream(int senderActor, int viewID, const Bytes& data, double timestamp);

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

    Engine* engine = nullptr;
    NetworkSettings settings;
    std::string nickName;
    ClientState state = ClientState::PeerCreated;
    std::unique_ptr<RoomLink> link;
    bool linkDead = false;       ///< the link reported its end; dropped after its poll
    static RoomLinkFactory& factory();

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
