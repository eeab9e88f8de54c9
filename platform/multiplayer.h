#pragma once
// The room-based multiplayer service as the game sees it: the connection under a nickname, the
// lobby and its room list, rooms with properties and a master client, the players, networked
// objects (NetworkView) with observed state streams and remote calls by name.
//
// Sending a remote call from a component on a networked object:
//
//     class TeloletManager : public Component, public RpcReceiver {
//         void Awake() override {
//             networkView = GetComponent<NetworkView>();
//             rpcs.Register("RPC_Sirene", &TeloletManager::RPC_Sirene);      // void RPC_Sirene(int)
//         }
//         void TombolSirene(int nomor) {
//             PlaySirene(nomor);                                               // pattern B: act here,
//             networkView->RPC("RPC_Sirene", RpcTarget::OthersBuffered, nomor);  // then the others
//         }
//     };
//
// The call reaches the handler of that name on the components of the same object on every
// targeted client. Handler arguments may be int, float, bool, std::string (or const&) and
// std::vector<uint8_t> (or const&); a last `const MessageInfo&` parameter receives the sender.
// A call whose name nobody on the object registered, or whose arguments do not match the
// handler's types, is logged as a warning and dropped.
//
// Targets: All and AllBuffered run the handler on the sender's copy at once (inside RPC) and
// on every other client; Others and OthersBuffered on every client but the sender; MasterClient
// on the master only. Buffered calls are kept by the server and replayed, in sending order, to
// players who join later; a leaver's buffered calls go with it. RPC(name, player, ...) reaches
// one player (not buffered).
//
// Offline (not in a room) there is nobody else: All/AllBuffered/MasterClient run the handler
// at once, Others/OthersBuffered do nothing, isMine is true, Instantiate makes a local copy.
//
// Livery chunks have a message of their own instead of a named call: SendLiveryChunk on the
// owner's view reaches the LiveryChunkReceiver components of the object's other copies, buffered
// (the room keeps each view's latest livery, in order with the view's buffered calls).
//
// Observed streams: a component implementing StreamObserver and listed in the view's
// `observed` is asked `OnSerializeNetworkView` at the send rate: writing on the owner's copy,
// reading on the others (values come out in the order they went in; a read past the end gives
// false and leaves the value as it was).
//
// Callbacks: a component implementing NetworkCallbacks, enabled on an active object, receives the
// service's events on the main thread (connected, joined lobby, room list update, joined room,
// player entered or left, ...). Everything here runs on the main thread.
#include "platform/engine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace kv {

// ---------------------------------------------------------------------------------------------
// Values that travel: remote-call arguments and custom properties

using Bytes = std::vector<uint8_t>;
/// One remote-call argument or property value: 32-bit int, 32-bit float, bool, text, bytes.
using NetValue = std::variant<int32_t, float, bool, std::string, Bytes>;
using NetArgs = std::vector<NetValue>;
/// Custom properties of a room or a player, by key.
using Properties = std::map<std::string, NetValue, std::less<>>;

const char* NetValueTypeName(const NetValue& value);  ///< "int", "float", "bool", "string", "bytes"
/// The property as text ("Password" → its string, an int in decimal); empty when absent.
std::string PropertyText(const Properties& props, std::string_view key);

// ---------------------------------------------------------------------------------------------
// Connection, players, rooms

/// Where the client is, as the connection status read-out names it.
enum class ClientState {
    PeerCreated,
    ConnectingToMasterServer,
    ConnectedToMasterServer,
    JoiningLobby,
    JoinedLobby,
    Joining,
    Joined,
    Leaving,
    Disconnecting,
    Disconnected,
};
const char* ClientStateName(ClientState state);  ///< "PeerCreated", "JoinedLobby", ...

enum class DisconnectCause {
    None,
    DisconnectByClientLogic,  ///< Disconnect() was called
    ServerTimeout,            ///< the server stopped answering
    ExceptionOnConnect,       ///< no server at the address
    DisconnectByServer,       ///< kicked from the server, or too many faulty messages
    ServerFull,
    VersionMismatch,          ///< the server speaks another wire version
};
const char* DisconnectCauseName(DisconnectCause cause);

/// Why a room could not be created or joined.
enum class RoomError {
    None,
    GameDoesNotExist,
    GameFull,
    GameClosed,
    GameIdAlreadyExists,
    WrongPassword,
    InvalidName,
    NotReady,  ///< not connected, or already joining or in a room
};
const char* RoomErrorName(RoomError error);

/// A player of the current room (or the local player outside one).
struct Player {
    int actorNumber = 0;         ///< number in the room, from 1; 0 outside a room
    std::string nickName;
    bool isLocal = false;
    bool isMasterClient = false;
    Properties customProperties;
};

/// A listed room, as the lobby reports it. Whether it has a password is all the lobby tells.
struct RoomInfo {
    std::string name;
    uint8_t playerCount = 0;
    uint8_t maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    bool isProtected = false;        ///< joining needs the room's password
    bool removedFromList = false;    ///< the room is gone or hidden since the last update
    Properties customProperties;     ///< the properties the creator published to the lobby
    /// "host:port" of the server hosting the room when it is another server of a shared lobby
    /// (JoinRoom connects there); empty: the server the client is connected to.
    std::string serverAddress;
};

struct RoomOptions {
    uint8_t maxPlayers = 16;   ///< players; 0 means the server's limit
    bool isVisible = true;
    bool isOpen = true;
    Properties customRoomProperties;
    std::vector<std::string> customRoomPropertiesForLobby;  ///< keys the lobby may show
    /// Checked by the server on every join; never published, never sent to other clients.
    std::string password;
};

/// The room the local player is in.
class Room {
public:
    std::string name;
    uint8_t maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    bool isProtected = false;
    int masterClientId = 0;
    Properties customProperties;
    std::vector<Player> players;  ///< in the room's order (by actor number)

    int playerCount() const { return static_cast<int>(players.size()); }
    const Player* GetPlayer(int actorNumber) const;
    /// These ask the server, which applies them only for the master client.
    void SetIsOpen(bool open);
    void SetIsVisible(bool visible);
    void SetCustomProperties(const Properties& props);
};

/// Where the client connects to. The game fills it from its config file; an empty address
/// means the embedded server (started in-process on loopback on first connect).
struct NetworkSettings {
    std::string serverAddress;  ///< host name or address; empty: the embedded server
    uint16_t port = 0;          ///< UDP port; 0 with an empty address: any free port
    std::string appId;          ///< the multiplayer application identifier, sent on connect
    std::string appVersion = "1";
    float disconnectTimeout = 3.0f;  ///< seconds without an answer before the connection is dropped
    /// Where the embedded server listens: loopback by default; "0.0.0.0" lets the local network in.
    std::string embeddedBindAddress = "127.0.0.1";
};

// ---------------------------------------------------------------------------------------------
// Streams and remote calls

/// The state stream of one networked object for one send tick: written on the owner's copy,
/// read in the same order on the others.
class NetStream {
public:
    explicit NetStream(bool writing) : writing_(writing) {}
    NetStream(const uint8_t* data, std::size_t size) : writing_(false), data_(data, data + size) {}

    bool isWriting() const { return writing_; }
    bool isReading() const { return !writing_; }

    void SendNext(float v);
    void SendNext(int32_t v);
    void SendNext(bool v);
    void SendNext(const Vector3& v);
    void SendNext(const Quaternion& q);

    // False when the stream has no more values (the value is left unchanged).
    bool ReceiveNext(float& v);
    bool ReceiveNext(int32_t& v);
    bool ReceiveNext(bool& v);
    bool ReceiveNext(Vector3& v);
    bool ReceiveNext(Quaternion& q);

    const Bytes& data() const { return data_; }
    std::size_t remaining() const { return data_.size() - read_; }

private:
    bool Read(void* out, std::size_t n);
    void Write(const void* in, std::size_t n);
    bool writing_;
    Bytes data_;
    std::size_t read_ = 0;
};

/// Who sent a message, and when the server passed it on (server clock, seconds).
struct MessageInfo {
    Player sender;
    double timestamp = 0.0;
    int viewID = 0;
};

/// Implemented by components whose state a NetworkView streams.
class StreamObserver {
public:
    virtual ~StreamObserver() = default;
    virtual void OnSerializeNetworkView(NetStream& stream, const MessageInfo& info) = 0;
};

/// Implemented by components that take the livery chunks sent through their object's view.
class LiveryChunkReceiver {
public:
    virtual ~LiveryChunkReceiver() = default;
    virtual void OnLiveryChunk(const Bytes& chunk, const MessageInfo& info) = 0;
};

enum class RpcTarget { All, Others, MasterClient, AllBuffered, OthersBuffered };
const char* RpcTargetName(RpcTarget target);

namespace detail {
template <class T>
using RpcArgType = std::remove_cvref_t<T>;
template <class T>
inline constexpr bool kRpcArgAllowed =
    std::is_same_v<RpcArgType<T>, int32_t> || std::is_same_v<RpcArgType<T>, float> ||
    std::is_same_v<RpcArgType<T>, bool> || std::is_same_v<RpcArgType<T>, std::string> ||
    std::is_same_v<RpcArgType<T>, Bytes>;
template <class T>
inline constexpr std::size_t kRpcArgIndex = std::is_same_v<RpcArgType<T>, int32_t> ? 0
                                          : std::is_same_v<RpcArgType<T>, float>   ? 1
                                          : std::is_same_v<RpcArgType<T>, bool>    ? 2
                                          : std::is_same_v<RpcArgType<T>, std::string> ? 3
                                                                                       : 4;
template <class... A>
struct LastIsInfo : std::false_type {};
template <class A>
struct LastIsInfo<A> : std::is_same<A, const MessageInfo&> {};
template <class A, class B, class... R>
struct LastIsInfo<A, B, R...> : LastIsInfo<B, R...> {};

/// Makes one argument for a call: string literals become std::string, other ints become int32.
inline NetValue ToNetValue(int32_t v) { return v; }
inline NetValue ToNetValue(float v) { return v; }
inline NetValue ToNetValue(bool v) { return v; }
inline NetValue ToNetValue(const char* v) { return std::string(v); }
inline NetValue ToNetValue(std::string v) { return v; }
inline NetValue ToNetValue(std::string_view v) { return std::string(v); }
inline NetValue ToNetValue(Bytes v) { return v; }
}  // namespace detail

/// A component's remote-call handlers by name, with their argument types.
class RpcRegistry {
public:
    using Handler = std::function<void(Component& self, const NetArgs& args, const MessageInfo& info)>;
    struct Entry {
        std::vector<std::size_t> types;  ///< NetValue index of each argument
        Handler call;
    };

    /// Registers `fn` under `name`. The handler's parameters give the expected argument types;
    /// a trailing `const MessageInfo&` parameter receives the sender and is not an argument.
    template <class C, class... A>
    void Register(std::string name, void (C::*fn)(A...));

    bool Has(std::string_view name) const { return entries_.find(std::string(name)) != entries_.end(); }
    const Entry* Find(std::string_view name) const;
    /// Runs the handler when the argument types match; false (and nothing runs) otherwise.
    bool Dispatch(Component& self, std::string_view name, const NetArgs& args, const MessageInfo& info) const;

private:
    std::unordered_map<std::string, Entry> entries_;
};

/// Base of components that handle remote calls: register in Awake with `rpcs.Register(...)`.
class RpcReceiver {
public:
    virtual ~RpcReceiver() = default;
    RpcRegistry rpcs;
};

// ---------------------------------------------------------------------------------------------
// The networked-object handle

/// The multiplayer service's per-object component: who owns the object, whether the local
/// player does, the components whose state it streams, and the sending of remote calls.
/// Views made by Network::Instantiate belong to a player; views authored in a scene have a
/// fixed viewID below 1000, belong to the room, and any member may call through them.
class NetworkView : public Component {
public:
    int viewID = 0;             ///< unique in the room; scene views below 1000
    int ownerActorNumber = 0;   ///< 0: a scene view, owned by the room
    std::string ownerNickName;
    bool isMine = true;  ///< the local player owns this copy (always offline; scene views: the master)
    std::string templateName;  ///< the network name it was instantiated from; empty for scene views
    /// Components whose OnSerializeNetworkView is called at the send rate (StreamObserver).
    std::vector<Ref<Component>> observed;

    /// Sends a remote call to the copies of this object on `target`'s clients.
    template <class... A>
    void RPC(std::string_view name, RpcTarget target, A&&... args) {
        SendRpc(name, target, NetArgs{detail::ToNetValue(std::forward<A>(args))...});
    }
    /// Sends a remote call to one player (not buffered).
    template <class... A>
    void RPC(std::string_view name, const Player& player, A&&... args) {
        SendRpcTo(name, player, NetArgs{detail::ToNetValue(std::forward<A>(args))...});
    }
    void SendRpc(std::string_view name, RpcTarget target, const NetArgs& args);
    void SendRpcTo(std::string_view name, const Player& player, const NetArgs& args);

    /// Runs a received call on this object's components; false when no handler took it.
    bool ReceiveRpc(std::string_view name, const NetArgs& args, const MessageInfo& info);

    /// Sends one chunk of this object's livery to its copies on the other clients, buffered.
    /// Offline, and on a copy that is not mine, nobody receives it.
    void SendLiveryChunk(const Bytes& chunk);
    /// Gives a received chunk to this object's LiveryChunkReceivers; false when none took it.
    bool ReceiveLiveryChunk(const Bytes& chunk, const MessageInfo& info);

    const Player* owner() const;

    void Awake() override;
    void OnDestroy() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("viewID", &NetworkView::viewID),
        InspectField("ownerActorNumber", &NetworkView::ownerActorNumber),
        InspectField("ownerNickName", &NetworkView::ownerNickName),
        InspectField("isMine", &NetworkView::isMine),
        InspectField("templateName", &NetworkView::templateName));
};

// ---------------------------------------------------------------------------------------------
// Callbacks

/// The service's events. Implement on a component; it receives them while enabled on an
/// active object, on the main thread, between frames' updates (never inside a call you make,
/// except where an operation says so).
class NetworkCallbacks {
public:
    virtual ~NetworkCallbacks() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(DisconnectCause cause) { (void)cause; }
    virtual void OnJoinedLobby() {}
    virtual void OnLeftLobby() {}
    virtual void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) { (void)rooms; }
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(RoomError error, const std::string& message) { (void)error; (void)message; }
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(RoomError error, const std::string& message) { (void)error; (void)message; }
    virtual void OnLeftRoom() {}
    /// The room's master client (`byNickName`) removed the local player from `roomName`; OnLeftRoom follows.
    virtual void OnKickedFromRoom(const std::string& roomName, const std::string& byNickName) {
        (void)roomName;
        (void)byNickName;
    }
    virtual void OnPlayerEnteredRoom(const Player& player) { (void)player; }
    virtual void OnPlayerLeftRoom(const Player& player) { (void)player; }
    virtual void OnMasterClientSwitched(const Player& newMaster) { (void)newMaster; }
    virtual void OnPlayerPropertiesUpdate(const Player& player, const Properties& changed) { (void)player; (void)changed; }
    virtual void OnRoomPropertiesUpdate(const Properties& changed) { (void)changed; }
};

// ---------------------------------------------------------------------------------------------
// The service

class Network {
public:
    static NetworkSettings& settings();

    /// Connects to the configured server (or starts the embedded one) under the nickname.
    /// False when a connection is already open or starting.
    static bool ConnectUsingSettings();
    static void Disconnect();
    static bool IsConnected();          ///< connected to the server (lobby, room, or between)
    static bool IsConnectedAndReady();  ///< connected and not in the middle of an operation
    static bool InLobby();
    static bool InRoom();
    static ClientState NetworkClientState();
    /// The address the client connected to ("127.0.0.1:40123"), for the lobby to show.
    static std::string ServerAddress();

    static const std::string& NickName();
    static void SetNickName(std::string nickName);

    static bool JoinLobby();
    static bool LeaveLobby();
    static bool CreateRoom(std::string_view name, const RoomOptions& options);
    /// Joins by name; the server checks `password` against the room's.
    static bool JoinRoom(std::string_view name, std::string_view password = {});
    static bool LeaveRoom(bool becomeInactive = true);

    static Room* CurrentRoom();                   ///< null outside a room
    static const Player& LocalPlayer();
    static const std::vector<Player>& PlayerList();  ///< the room's players; empty outside one
    static bool IsMasterClient();                 ///< true offline
    static const Player* MasterClient();
    static int CountOfPlayers();                  ///< players connected to the server
    static int CountOfRooms();
    static int CountOfPlayersInRooms();

    static void SetLocalPlayerProperties(const Properties& props);
    /// Asks the server to remove `player` from the room; only the master client may.
    static bool CloseConnection(const Player& player);

    /// Network names for Instantiate: every client resolves a name to the same template.
    static void AddTemplate(TemplatePtr t);
    static TemplatePtr FindTemplate(std::string_view name);
    /// Makes `templateName` on every client of the room, owned by the local player (offline:
    /// a local copy). Null when the name is unknown.
    static GameObject* Instantiate(std::string_view templateName, const Vector3& position,
                                   const Quaternion& rotation, uint8_t group = 0);
    /// Removes a networked object of the local player on every client.
    static void Destroy(GameObject* obj);
    static NetworkView* GetView(int viewID);

    static inline const PerRun<bool> automaticallySyncScene{false};  ///< kept for the lobby's setting; one scene only here
    static inline const PerRun<int> sendRate{20};              ///< stream messages per second, 20
};

// ---------------------------------------------------------------------------------------------
// Template implementations

template <class C, class... A>
void RpcRegistry::Register(std::string name, void (C::*fn)(A...)) {
    static_assert(std::is_base_of_v<Component, C>, "RpcRegistry::Register: the handler's class must be a Component");
    constexpr bool withInfo = detail::LastIsInfo<A...>::value;
    Entry entry;
    auto addTypes = [&]<std::size_t... I>(std::index_sequence<I...>) {
        using Tuple = std::tuple<A...>;
        (entry.types.push_back(detail::kRpcArgIndex<std::tuple_element_t<I, Tuple>>), ...);
    };
    constexpr std::size_t argCount = sizeof...(A) - (withInfo ? 1 : 0);
    addTypes(std::make_index_sequence<argCount>{});
    entry.call = [fn](Component& self, const NetArgs& args, const MessageInfo& info) {
        auto* target = dynamic_cast<C*>(&self);
        if (!target) return;
        auto invoke = [&]<std::size_t... I>(std::index_sequence<I...>) {
            using Tuple = std::tuple<A...>;
            if constexpr (withInfo)
                (target->*fn)(std::get<detail::RpcArgType<std::tuple_element_t<I, Tuple>>>(args[I])..., info);
            else
                (target->*fn)(std::get<detail::RpcArgType<std::tuple_element_t<I, Tuple>>>(args[I])...);
        };
        invoke(std::make_index_sequence<argCount>{});
    };
    entries_[std::move(name)] = std::move(entry);
}

}  // namespace kv
