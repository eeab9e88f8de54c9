// The platform's multiplayer API over NetState: offline everything stays local; in a room the
// requests go through the room link and the answers come back as NetState events.
#include "platform/account.h"
#include "services/net/NetState.h"
#include "services/net/RoomClient.h"

#include <algorithm>
#include <cstring>

namespace kv {


namespace {
NetState& S() { return NetState::Get(); }
// Tests no more than that a link object exists, which is already so while the connection is still
// being made. JoinLobby, CreateRoom and JoinRoom use the stricter IsConnectedAndReady.
bool Ready() {
    auto& s = S();
    if (s.link) return true;
    Log::Warning("[Network] Not connected; request ignored");
    return false;
}
}  // namespace

const char* NetValueTypeName(const NetValue& value) {
    // Indexed by the variant's alternative number, so the names must stand in the order of
    // NetValue's alternatives. A type added there needs a name here, or the lookup runs past the
    // end.
    static const char* names[] = {"int", "float", "bool", "string", "bytes"};
    return names[value.index()];
}

// A missing key gives an empty string, which the caller cannot tell from a key whose text is
// empty. Bytes give a fixed text instead of their content; an int 5 gives "5".
std::string PropertyText(const Properties& props, std::string_view key) {
    auto it = props.find(key);
    if (it == props.end()) return {};
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) return v;
            else if constexpr (std::is_same_v<T, bool>) return v ? "True" : "False";
            else if constexpr (std::is_same_v<T, Bytes>) return "System.Byte[]";
            else return fmt::format("{}", v);
        },
        it->second);
}

const char* ClientStateName(ClientState state) {
    // With no default case, a compiler that checks enum switches can point out a state added
    // without a name. A value outside the enum falls through to "Unknown".
    switch (state) {
        case ClientState::PeerCreated: return "PeerCreated";
        case ClientState::ConnectingToMasterServer: return "ConnectingToMasterServer";
        case ClientState::ConnectedToMasterServer: return "ConnectedToMasterServer";
        case ClientState::JoiningLobby: return "JoiningLobby";
        case ClientState::JoinedLobby: return "JoinedLobby";
        case ClientState::Joining: return "Joining";
        case ClientState::Joined: return "Joined";
        case ClientState::Leaving: return "Leaving";
        case ClientState::Disconnecting: return "Disconnecting";
        case ClientState::Disconnected: return "Disconnected";
    }
    return "Unknown";
}

const char* DisconnectCauseName(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None: return "None";
        case DisconnectCause::DisconnectByClientLogic: return "DisconnectByClientLogic";
        case DisconnectCause::ServerTimeout: return "ServerTimeout";
        case DisconnectCause::ExceptionOnConnect: return "ExceptionOnConnect";
        case DisconnectCause::DisconnectByServer: return "DisconnectByServer";
        case DisconnectCause::ServerFull: return "ServerFull";
        case DisconnectCause::VersionMismatch: return "VersionMismatch";
    }
    return "Unknown";
}

const char* RoomErrorName(RoomError error) {
    switch (error) {
        case RoomError::None: return "None";
        case RoomError::GameDoesNotExist: return "GameDoesNotExist";
        case RoomError::GameFull: return "GameFull";
        case RoomError::GameClosed: return "GameClosed";
        case RoomError::GameIdAlreadyExists: return "GameIdAlreadyExists";
        case RoomError::WrongPassword: return "WrongPassword";
        case RoomError::InvalidName: return "InvalidName";
        case RoomError::NotReady: return "NotReady";
    }
    return "Unknown";
}

const char* RpcTargetName(RpcTarget target) {
    switch (target) {
        case RpcTarget::All: return "All";
        case RpcTarget::Others: return "Others";
        case RpcTarget::MasterClient: return "MasterClient";
        case RpcTarget::AllBuffered: return "AllBuffered";
        case RpcTarget::OthersBuffered: return "OthersBuffered";
    }
    return "Unknown";
}

// ---------------------------------------------------------------------------------------------
// Room

const Player* Room::GetPlayer(int actorNumber) const {
    // The result points into the players vector, so it holds only until that list is changed or
    // sorted.
    for (const auto& p : players)
        if (p.actorNumber == actorNumber) return &p;
    return nullptr;
}

// Every player runs the capacity rule; only the master's word counts, so the others keep quiet
// rather than send what the server would refuse.
void Room::SetIsOpen(bool open) {
    if (Ready() && Network::IsMasterClient()) {
        isOpen = open;
        // Both flags travel together, so the unchanged one goes along with its present value:
        // opening a hidden room sends (true, false). The local copy is set first, without waiting
        // for the server.
        S().link->SetRoomFlags(open, isVisible);
    }
}

void Room::SetIsVisible(bool visible) {
    if (Ready() && Network::IsMasterClient()) {
        isVisible = visible;
        S().link->SetRoomFlags(isOpen, visible);
    }
}

void Room::SetCustomProperties(const Properties& props) {
    // Unlike the two flags, the properties are not written to the local room here; only the
    // request goes out.
    if (Ready() && Network::IsMasterClient()) S().link->SetRoomProperties(props);
}

// ---------------------------------------------------------------------------------------------
// Network

NetworkSettings& Network::settings() { return S().settings; }

// True means that an attempt has started, not that it succeeded; the outcome comes later through
// the callbacks. False means that a link already exists or that there is nothing to connect to.
bool Network::ConnectUsingSettings() {
    auto& s = S();
    if (s.link) {
        Log::Warning("[Network] Already connected or connecting");
        return false;
    }
    std::string host = s.settings.serverAddress;
    uint16_t port = s.settings.port;
    if (host.empty()) {
        // No server named: the game serves its own rooms, as a friend on the network may join.
        uint16_t embedded = 0;
        if (s.StartEmbeddedServer(embedded)) {
            port = embedded;
        } else if (s.settings.port == 0) {
            // With no embedded server and port 0 there is no port left to try. The state is set
            // before the callbacks run, so a handler that asks for it sees Disconnected.
            s.state = ClientState::Disconnected;
            s.Raise([](NetworkCallbacks& cb) { cb.OnDisconnected(DisconnectCause::ExceptionOnConnect); });
            return false;
        }
        // Without the embedded server the rooms' port is taken, as by another game on this
        // machine serving them: the settings' port joins those.
        host = "127.0.0.1";
    }
    s.state = ClientState::ConnectingToMasterServer;
    s.OpenLink(host, port);
    return true;
}

void Network::Disconnect() {
    auto& s = S();
    if (!s.link) return;
    s.state = ClientState::Disconnecting;
    s.link->Close();
    // RoomClient::Close marks the client closed without raising an event, so the disconnect
    // handling is called directly, with the cause that tells a wanted end from a lost connection.
    s.OnDisconnected(DisconnectCause::DisconnectByClientLogic);
}

// The link exists from the start of an attempt, so the state must be looked at too. Joining and
// Leaving still count as connected.
bool Network::IsConnected() {
    auto& s = S();
    return s.link && s.state != ClientState::ConnectingToMasterServer && s.state != ClientState::Disconnected &&
           s.state != ClientState::Disconnecting;
}

// Narrower than IsConnected: the states in between, such as JoiningLobby, Joining and Leaving,
// give false. That keeps a second request from starting while one is waiting for its answer.
bool Network::IsConnectedAndReady() {
    auto st = S().state;
    return IsConnected() && (st == ClientState::ConnectedToMasterServer || st == ClientState::JoinedLobby ||
                             st == ClientState::Joined);
}

bool Network::InLobby() { return S().inLobby; }
bool Network::InRoom() { return S().room != nullptr; }
ClientState Network::NetworkClientState() { return S().state; }
std::string Network::ServerAddress() { return S().link ? S().link->Address() : std::string(); }

const std::string& Network::NickName() { return S().nickName; }
void Network::SetNickName(std::string nickName) {
    S().nickName = std::move(nickName);
    S().RefreshLocal();
}

bool Network::JoinLobby() {
    // Being ready includes the Joined state, so the room has to be ruled out separately.
    if (!IsConnectedAndReady() || InRoom() || InLobby()) return false;
    S().state = ClientState::JoiningLobby;
    S().link->JoinLobby();
    return true;
}

bool Network::LeaveLobby() {
    if (!InLobby()) return false;
    // Neither the state nor inLobby is changed here; true says that the request was handed to the
    // link.
    S().link->LeaveLobby();
    return true;
}

bool Network::CreateRoom(std::string_view name, const RoomOptions& options) {
    if (!IsConnectedAndReady() || InRoom()) return false;
    S().state = ClientState::Joining;
    S().link->CreateRoom(std::string(name), options);
    return true;
}

bool Network::JoinRoom(std::string_view name, std::string_view password) {
    if (!IsConnectedAndReady() || InRoom()) return false;
    auto& s = S();
    s.state = ClientState::Joining;
    // A room listed by another server of the lobby cannot be joined over the present link, so the
    // join is handed over with that server's "host:port". The state is Joining on both paths.
    if (auto it = s.roomServers.find(name); it != s.roomServers.end()) {
        s.JoinElsewhere(it->second, std::string(name), std::string(password));
        return true;
    }
    s.link->JoinRoom(std::string(name), std::string(password));
    return true;
}

bool Network::LeaveRoom(bool becomeInactive) {
    (void)becomeInactive;  // nobody keeps a seat for a leaver here: the room forgets them
    if (!InRoom()) return false;
    S().state = ClientState::Leaving;
    // The room object is not released here, so code that runs before the answer must be ready to
    // find CurrentRoom still set.
    S().link->LeaveRoom();
    return true;
}

Room* Network::CurrentRoom() { return S().room.get(); }

const Player& Network::LocalPlayer() {
    // Refreshed on each call, so the caller gets current values. The reference is to NetState's
    // own copy, and later changes show through it.
    S().RefreshLocal();
    return S().local;
}

const std::vector<Player>& Network::PlayerList() {
    // A lasting empty list, so that a reference can be returned outside a room as well.
    static const std::vector<Player> none;
    return S().room ? S().room->players : none;
}

bool Network::IsMasterClient() {
    auto& s = S();
    // Outside a room the player counts as master, so game logic guarded by this test also runs
    // offline. A true result therefore does not prove that there is a room.
    return !s.room || s.room->masterClientId == s.local.actorNumber;
}

const Player* Network::MasterClient() {
    auto& s = S();
    // Null outside a room, where IsMasterClient is nevertheless true, and also when the master's
    // number is not in the player list.
    return s.room ? s.room->GetPlayer(s.room->masterClientId) : nullptr;
}

int Network::CountOfPlayers() { return S().playersOnline; }
int Network::CountOfRooms() { return S().roomCount; }
int Network::CountOfPlayersInRooms() { return S().playersInRooms; }

void Network::SetLocalPlayerProperties(const Properties& props) {
    auto& s = S();
    // Merges key by key: keys missing from props keep their old values. The local copy changes
    // even without a link.
    for (auto& [k, v] : props) s.local.customProperties[k] = v;
    if (s.link) s.link->SetPlayerProperties(props);
}

bool Network::CloseConnection(const Player& player) {
    // The room must be tested first, because IsMasterClient is also true outside one.
    if (!InRoom()) return false;
    if (!IsMasterClient()) {
        Log::Warning("[Network] Only the master client may remove a player");
        return false;
    }
    S().link->Kick(player.actorNumber);
    return true;
}

void Network::AddTemplate(TemplatePtr t) {
    // A null template is ignored, and a second template of the same name replaces the first.
    // std::move is just a cast here, so t->name is still readable as the key.
    if (t) S().templates[t->name] = std::move(t);
}

TemplatePtr Network::FindTemplate(std::string_view name) {
    auto& t = S().templates;
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second;
}

// Builds the object locally first and then announces it, since the number of views is known only
// after the build. An unknown template name gives null and uses up no ids.
GameObject* Network::Instantiate(std::string_view templateName, const Vector3& position, const Quaternion& rotation,
                                 uint8_t group) {
    auto& s = S();
    TemplatePtr t = FindTemplate(templateName);
    if (!t) {
        Log::Error("[Network] No template named \"{}\"", templateName);
        return nullptr;
    }
    bool online = s.room && s.link;
    int owner = online ? s.local.actorNumber : 0;
    int base = 0;
    if (online) {
        // A player's views are numbered from its actor number times 1000, as the server checks.
        base = owner * 1000 + s.nextViewSlot;
    } else {
        // Offline ids start at 1000000, just above 999999, the last id in the block of player 999.
        base = s.nextOfflineViewID;
    }
    int count = 0;
    std::string nick = s.nickName;
    std::string name(templateName);
    auto build = t->build;
    // The build function is wrapped so that each view has its id and owner as soon as the build
    // returns, because NetState keeps views by id. count is captured by reference, so the wrapper
    // must not outlive this call.
    Template stamped{t->name, [&count, build, base, owner, nick, name, online]() {
                         GameObject* root = build();
                         if (!root) return root;
                         for (auto* v : root->GetComponentsInChildren<NetworkView>(true)) {
                             // The link gets the first id and the count, not each id, so the
                             // numbering rests on the order in which the views are found.
                             v->viewID = base + count++;
                             v->ownerActorNumber = owner;
                             v->ownerNickName = nick;
                             v->isMine = true;
                             // An empty name marks a view that was made offline; Destroy reads it
                             // to decide whether the server must be told.
                             v->templateName = online ? name : std::string();
                         }
                         return root;
                     }};
    GameObject* go = kv::Instantiate(stamped, position, rotation);
    if (online) {
        if (s.nextViewSlot + count >= 1000) Log::Warning("[Network] Player {} ran out of view ids", owner);
        s.nextViewSlot += count;
        s.link->Instantiate(base, name, position, rotation, group, count);
    } else {
        s.nextOfflineViewID += count;
    }
    return go;
}

void Network::Destroy(GameObject* obj) {
    if (!obj) return;
    auto& s = S();
    auto* view = obj->GetComponent<NetworkView>();
    // The server hears of it only for the player's own view, made online and still in a room. In
    // other cases the object goes away on this machine alone.
    if (view && s.link && s.room && view->isMine && !view->templateName.empty()) s.link->Destroy(view->viewID);
    Object::Destroy(obj);
}

NetworkView* Network::GetView(int viewID) { return S().View(viewID); }

}  // namespace kv
