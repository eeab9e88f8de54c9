/*
 * Keeps the client's view of its connection, room, players and networked objects in step with the
 * server. BeginFrame polls the link, whose events arrive in the On... methods; these change the
 * state and raise the game's callbacks, and EndFrame streams the player's own views out. Because
 * an event may come from inside the link's poll, a link is closed at once but destroyed in a later
 * step of BeginFrame. The room's player list is the source for `local`: SortPlayers sets the
 * master and local flags there, and RefreshLocal copies from it, so it has to run second.
 */
#include "services/net/NetState.h"

#include "platform/account.h"
#include "protocol/Address.h"
#include "services/net/EmbeddedServer.h"
#include "services/net/RoomClient.h"

#include <algorithm>
#include <chrono>

namespace kv {

// Outside a room the local player counts as master client, the same state RefreshLocal restores
// when a room is gone.
NetState::NetState() : engine(&Engine::Current()) {
    engine->AddSystem(this);
    local.isLocal = true;
    local.isMasterClient = true;
}

// The client leaves before its server stops. The server's log callback holds `this` and uses the
// queue and its mutex, so the server has to be gone before they are; the drain afterwards writes
// out its last lines.
NetState::~NetState() {
    if (link) link->Close();
    link.reset();
    embedded.reset();
    DrainServerLog();
    engine->RemoveSystem(this);
}

namespace {
EmbeddedServerFactory& Factory() {
    // Built on first use, so the app may install a factory even during static initialization.
    static EmbeddedServerFactory factory;
    return factory;
}
}  // namespace

void SetEmbeddedServerFactory(EmbeddedServerFactory factory) { Factory() = std::move(factory); }
const EmbeddedServerFactory& GetEmbeddedServerFactory() { return Factory(); }

// Starts the server once and reports its port; later calls return the port of the running one.
// `port` is written on success only, so on false the caller still has its own value.
bool NetState::StartEmbeddedServer(uint16_t& port) {
    if (embedded) {
        port = embedded->port();
        return true;
    }
    if (!Factory()) {
        Log::Error("[Network] No server address is set and this build has no embedded room server");
        return false;
    }
    // Runs on the server's thread, so it just queues the line for DrainServerLog. The cap of 1000
    // bounds memory when frames stall: further lines are dropped until the queue is drained.
    auto log = [this](LogLevel level, const std::string& text) {
        std::lock_guard lock(serverLogMutex);
        if (serverLog.size() < 1000) serverLog.push_back({static_cast<int>(level), text});
    };
    std::string error;
    auto srv = Factory()(settings, log, error);
    if (!srv) {
        // With a fixed port, a failed start is no error, as a server may already be listening
        // there; with port 0 there is nothing to fall back on. Both return false.
        if (settings.port != 0)
            Log::Info("[Network] No embedded room server ({}): joining the rooms on that port", error);
        else
            Log::Error("[Network] The embedded room server did not start: {}", error);
        return false;
    }
    port = srv->port();
    embedded = std::move(srv);
    // Writes the startup lines now instead of at the next frame.
    DrainServerLog();
    return true;
}

void NetState::DrainServerLog() {
    {
        std::lock_guard lock(serverLogMutex);
        if (serverLog.empty()) return;  // the usual frame: a new deque would allocate for nothing
    }
    std::deque<ServerLine> lines;
    {
        std::lock_guard lock(serverLogMutex);
        // The swap empties the queue in one short step, and the lines are written after the lock
        // is released, so slow log output does not hold up the server's thread.
        lines.swap(serverLog);
    }
    for (auto& l : lines) Log::Write(static_cast<LogLevel>(l.level), std::move(l.text));
}

// The order matters: a link retired in an earlier frame is destroyed first, then the current one
// is polled, and if an event in that poll set `linkDead`, the link goes after Poll has returned
// and none of its code is on the stack.
void NetState::BeginFrame() {
    DrainServerLog();
    retiredLink.reset();
    if (link) link->Poll();
    if (linkDead) {
        if (link) link->Close();
        link.reset();
        linkDead = false;
    }
}

void NetState::EndFrame() {
    if (!link || !room) return;
    // The send rate is per second of the wall clock: a headless run may step its own clock
    // faster than that, and the server holds every player to its rate.
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (now < nextSend) return;
    // A send rate of 0 or less counts as 1, which keeps the division valid.
    double period = 1.0 / std::max(1, *Network::sendRate);
    // At rate 20 the period is 0.05 s. Due at 10.00 and sent at 10.01, the next send is due at
    // 10.05, so small delays do not add up. After a stall until 12.00 it is due at 12.00, not
    // 10.05, so missed sends are not made up in a burst.
    nextSend = std::max(nextSend + period, now);
    for (auto& [id, ref] : views) {
        NetworkView* view = ref.get();
        // Entries can outlive their view, so the reference may be null. Views of other players are
        // skipped: their owners send them.
        if (!view || !view->isMine || view->observed.empty() || !view->isActiveAndEnabled()) continue;
        NetStream stream(true);
        MessageInfo info = InfoFrom(local.actorNumber, id, now);
        // All observers of a view write into one stream, in the order of `observed`. OnStream
        // reads in that same order, so both ends need the same list.
        for (auto& c : view->observed)
            if (auto* obs = dynamic_cast<StreamObserver*>(c.get())) obs->OnSerializeNetworkView(stream, info);
        // Observers that wrote nothing cost no message.
        if (!stream.data().empty()) link->Stream(id, stream.data());
    }
}

// ---------------------------------------------------------------------------------------------
// Events from the link

void NetState::OpenLink(const std::string& host, uint16_t port) {
    RoomClientOptions options;
    options.host = host;
    options.port = port;
    options.nickName = nickName;
    options.appId = settings.appId;
    options.appVersion = settings.appVersion;
    options.sessionToken = Account::SessionTicket();
    // At least half a second: a setting of 0.2 gives 500 ms, and 10 gives 10000.
    options.timeoutMs = static_cast<uint32_t>(std::max(0.5f, settings.disconnectTimeout) * 1000.0f);
    link = std::make_unique<RoomClient>(std::move(options), *this);
    Log::Info("[Network] Connecting to {} as \"{}\"", link->Address(), nickName);
}

// Moves the join to the server that hosts the room. A bad address fails the join but keeps the
// present link and lobby; a good one closes the link, and `handover` carries the name and password
// until OnConnected can join with them.
void NetState::JoinElsewhere(std::string address, std::string name, std::string password) {
    std::string host;
    int port = 0;
    if (!wire::SplitHostPort(address, host, port)) {
        Log::Warning("[Network] Room \"{}\" names no usable server address (\"{}\")", name, address);
        state = inLobby ? ClientState::JoinedLobby : ClientState::ConnectedToMasterServer;
        Raise([&](NetworkCallbacks& cb) { cb.OnJoinRoomFailed(RoomError::GameDoesNotExist, "the room's server is unknown"); });
        return;
    }
    Log::Info("[Network] Room \"{}\" is hosted on {}: moving there", name, address);
    // The old link may be the one whose poll is running: it goes at the next frame.
    link->Close();
    retiredLink = std::move(link);
    // Remembered because the flag is cleared before the callback. OnLeftLobby is raised last, when
    // the new link and the Joining state are already in place for a handler that looks at them.
    bool wasInLobby = inLobby;
    inLobby = false;
    roomServers.clear();
    handover = Handover{address, name, std::move(password)};
    state = ClientState::Joining;
    OpenLink(host, static_cast<uint16_t>(port));
    if (wasInLobby) Raise([](NetworkCallbacks& cb) { cb.OnLeftLobby(); });
}

// During a handover the state stays Joining and OnConnectedToMaster is not raised, so the game
// sees one continuous join.
void NetState::OnConnected(int playerCount) {
    playersOnline = playerCount;
    if (handover) {
        // Connected to the room's server: the join goes on there, as if no move had happened.
        link->JoinRoom(handover->name, handover->password);
        // From here the move is over; a later disconnect must not be reported as a room server
        // that did not answer.
        handover.reset();
        return;
    }
    state = ClientState::ConnectedToMasterServer;
    Raise([](NetworkCallbacks& cb) { cb.OnConnectedToMaster(); });
}

// The server has the last word on the name, so its version replaces the one asked for.
void NetState::OnNickName(const std::string& name) {
    if (name != nickName) Log::Info("[Network] The server names this player \"{}\"", name);
    nickName = name;
    RefreshLocal();
}

// A connection lost during a handover raises two callbacks: first the failed join, then the
// disconnect. Room addresses and lobby membership belonged to the lost connection and are dropped
// with it.
void NetState::OnDisconnected(DisconnectCause cause) {
    if (handover) {
        Log::Warning("[Network] The server of room \"{}\" at {} did not answer", handover->name, handover->address);
        handover.reset();
        Raise([](NetworkCallbacks& cb) { cb.OnJoinRoomFailed(RoomError::GameDoesNotExist, "the room's server did not answer"); });
    }
    roomServers.clear();
    bool hadRoom = room != nullptr;
    state = ClientState::Disconnected;
    inLobby = false;
    if (hadRoom) ClearRoomViews();
    room.reset();
    // With `room` gone this sets the actor number to 0 and makes the local player master client
    // again.
    RefreshLocal();
    linkDead = true;  // the link may be the caller: it goes after its poll returns
    Raise([cause](NetworkCallbacks& cb) { cb.OnDisconnected(cause); });
}

void NetState::OnLobbyJoined() {
    roomServers.clear();
    inLobby = true;
    state = ClientState::JoinedLobby;
    Raise([](NetworkCallbacks& cb) { cb.OnJoinedLobby(); });
}

void NetState::OnLobbyLeft() {
    inLobby = false;
    state = ClientState::ConnectedToMasterServer;
    Raise([](NetworkCallbacks& cb) { cb.OnLeftLobby(); });
}

// The list is a set of changes, not a full one: rooms it does not mention keep their stored
// address. A removed room, or one without an address, loses its entry.
void NetState::OnRoomList(const std::vector<RoomInfo>& rooms, int online, int count, int inRooms) {
    for (auto& r : rooms) {
        if (r.removedFromList || r.serverAddress.empty()) roomServers.erase(r.name);
        else roomServers[r.name] = r.serverAddress;
    }
    OnCounts(online, count, inRooms);
    Raise([&rooms](NetworkCallbacks& cb) { cb.OnRoomListUpdate(rooms); });
}

void NetState::OnCounts(int online, int count, int inRooms) {
    playersOnline = online;
    roomCount = count;
    playersInRooms = inRooms;
}

void NetState::OnRoomCreated() {
    Raise([](NetworkCallbacks& cb) { cb.OnCreatedRoom(); });
}

// A failed create or join puts the player back where they were: in the lobby if they had not left
// it, otherwise just connected.
void NetState::OnRoomFailed(bool creating, RoomError error, const std::string& message) {
    state = inLobby ? ClientState::JoinedLobby : ClientState::ConnectedToMasterServer;
    if (creating) Raise([&](NetworkCallbacks& cb) { cb.OnCreateRoomFailed(error, message); });
    else Raise([&](NetworkCallbacks& cb) { cb.OnJoinRoomFailed(error, message); });
}

void NetState::OnRoomJoined(const Room& joined, int localActor) {
    inLobby = false;
    state = ClientState::Joined;
    // The room is a copy of its own, which later events change in place.
    room = std::make_unique<Room>(joined);
    // Has to be set before SortPlayers, which compares it with each player to set isLocal, and
    // before RefreshLocal, which looks up the local player by it.
    local.actorNumber = localActor;
    nextViewSlot = 1;
    // Zero lies in the past of the steady clock, so streaming starts at the first EndFrame in the
    // room.
    nextSend = 0.0;
    SortPlayers();
    RefreshLocal();
    Raise([](NetworkCallbacks& cb) { cb.OnJoinedRoom(); });
}

// Raises OnLeftRoom last, when the room is gone and the local player has been reset. OnRoomJoined
// cleared `inLobby`, so the player returns to the plain connected state.
void NetState::OnRoomLeft() {
    ClearRoomViews();
    room.reset();
    state = ClientState::ConnectedToMasterServer;
    RefreshLocal();
    Raise([](NetworkCallbacks& cb) { cb.OnLeftRoom(); });
}

void NetState::OnKicked(const std::string& roomName, const std::string& by) {
    Log::Info("[Network] {} removed this player from room \"{}\"", by, roomName);
    Raise([&](NetworkCallbacks& cb) { cb.OnKickedFromRoom(roomName, by); });
}

void NetState::OnPlayerEntered(const Player& player) {
    if (!room) return;
    room->players.push_back(player);
    SortPlayers();
    // Looked up again after the sort, because only the stored entry has its master and local flags
    // set.
    const Player* p = room->GetPlayer(player.actorNumber);
    if (p) {
        // A handler may change the player list or drop the room; the copy stays valid through all
        // callbacks.
        Player copy = *p;
        Raise([&copy](NetworkCallbacks& cb) { cb.OnPlayerEnteredRoom(copy); });
    }
}

void NetState::OnPlayerLeft(int actorNumber) {
    if (!room) return;
    auto it = std::find_if(room->players.begin(), room->players.end(),
                           [&](const Player& p) { return p.actorNumber == actorNumber; });
    if (it == room->players.end()) return;
    // Copied before the erase, so the callback can still tell who left.
    Player gone = *it;
    room->players.erase(it);
    RemoveViewsOf(actorNumber);
    Raise([&gone](NetworkCallbacks& cb) { cb.OnPlayerLeftRoom(gone); });
}

// The player list is corrected first, then `local`, then the views, since each step reads the one
// before.
void NetState::OnMasterChanged(int actorNumber) {
    if (!room) return;
    room->masterClientId = actorNumber;
    SortPlayers();
    RefreshLocal();
    // Views without an owner belong to whoever is master client, so they change hands here; those
    // owned by a player keep their owner.
    for (auto& [id, ref] : views)
        if (ref && ref->ownerActorNumber == 0) ref->isMine = local.isMasterClient;
    if (const Player* p = room->GetPlayer(actorNumber)) {
        Player copy = *p;
        Raise([&copy](NetworkCallbacks& cb) { cb.OnMasterClientSwitched(copy); });
    }
}

void NetState::OnRoomFlags(bool open, bool visible) {
    if (!room) return;
    room->isOpen = open;
    room->isVisible = visible;
}

void NetState::OnRoomProperties(const Properties& changed) {
    if (!room) return;
    // Merges by key: with {a:1, b:2} stored, a change of {b:3} leaves {a:1, b:3}. The callback
    // gets just the changed keys.
    for (auto& [k, v] : changed) room->customProperties[k] = v;
    Raise([&changed](NetworkCallbacks& cb) { cb.OnRoomPropertiesUpdate(changed); });
}

void NetState::OnPlayerProperties(int actorNumber, const Properties& changed) {
    if (!room) return;
    for (auto& p : room->players)
        if (p.actorNumber == actorNumber)
            for (auto& [k, v] : changed) p.customProperties[k] = v;
    // If the change was to the local player, this carries it over into `local`.
    RefreshLocal();
    if (const Player* p = room->GetPlayer(actorNumber)) {
        Player copy = *p;
        Raise([&](NetworkCallbacks& cb) { cb.OnPlayerPropertiesUpdate(copy, changed); });
    }
}

// Builds another player's object from the template of the same name, which must be registered here
// too. An unknown name is logged and nothing is made.
void NetState::OnInstantiate(int ownerActor, int viewID, const std::string& templateName, const Vector3& position,
                             const Quaternion& rotation, int viewCount) {
    TemplatePtr t = Network::FindTemplate(templateName);
    if (!t) {
        Log::Warning("[Network] No template named \"{}\" to instantiate for player {}", templateName, ownerActor);
        return;
    }
    if (View(viewID)) return;  // already here (our own, made at once)
    const Player* owner = room ? room->GetPlayer(ownerActor) : nullptr;
    // Copied out of the room, because the build function keeps it and must not depend on the
    // player entry. It stays empty when the owner is not in the list.
    std::string ownerName = owner ? owner->nickName : std::string();
    bool mine = ownerActor == local.actorNumber;
    auto build = t->build;
    // Wraps the template's build function, so the views have their ids and owner by the time it
    // returns the object to Instantiate.
    Template stamped{t->name, [build, viewID, ownerActor, ownerName, mine, templateName, viewCount]() {
                         GameObject* root = build();
                         if (!root) return root;
                         int i = 0;
                         for (auto* v : root->GetComponentsInChildren<NetworkView>(true)) {
                             // Ids run on from the first one: viewID 1001 with a viewCount of 3
                             // gives 1001, 1002 and 1003 in the order the views are found. Views
                             // beyond the count are left as built.
                             if (i >= viewCount) break;
                             v->viewID = viewID + i++;
                             v->ownerActorNumber = ownerActor;
                             v->ownerNickName = ownerName;
                             v->isMine = mine;
                             v->templateName = templateName;
                         }
                         return root;
                     }};
    kv::Instantiate(stamped, position, rotation);
}

void NetState::OnDestroy(int viewID) {
    // Destroys the whole object from its root, so naming one view removes the others on it as
    // well.
    if (NetworkView* v = View(viewID)) Object::Destroy(v->transform()->root()->gameObject());
}

void NetState::OnRpc(int senderActor, int viewID, const std::string& name, const NetArgs& args, double timestamp) {
    NetworkView* view = View(viewID);
    if (!view) {
        Log::Warning("[Network] Remote call \"{}\" for view {} that is not here; dropped", name, viewID);
        return;
    }
    view->ReceiveRpc(name, args, InfoFrom(senderActor, viewID, timestamp));
}

void NetState::OnStream(int senderActor, int viewID, const Bytes& data, double timestamp) {
    NetworkView* view = View(viewID);
    // An own view is driven locally; remote data must not overwrite it. Data for an unknown view
    // is dropped without a log line, unlike a remote call.
    if (!view || view->isMine) return;
    NetStream stream(data.data(), data.size());
    MessageInfo info = InfoFrom(senderActor, viewID, timestamp);
    for (auto& c : view->observed)
        if (auto* obs = dynamic_cast<StreamObserver*>(c.get())) obs->OnSerializeNetworkView(stream, info);
}

void NetState::OnLiveryChunk(int viewID, const Bytes& chunk) {
    NetworkView* view = View(viewID);
    if (!view) {
        Log::Warning("[Network] Livery chunk for view {} that is not here; dropped", viewID);
        return;
    }
    // The server passes on only the chunks of a view's owner; a chunk's frame carries no time.
    view->ReceiveLiveryChunk(chunk, InfoFrom(view->ownerActorNumber, viewID, 0.0));
}

// ---------------------------------------------------------------------------------------------
// Bookkeeping

void NetState::Register(NetworkView* view) {
    if (view->viewID == 0) return;
    auto it = views.find(view->viewID);
    // The first live view keeps the id. An entry whose view has died, or that already holds this
    // view, is simply overwritten.
    if (it != views.end() && it->second && it->second.get() != view) {
        Log::Warning("[Network] Two views with id {}; the later one ({}) is not networked", view->viewID,
                     view->gameObject()->name());
        return;
    }
    views[view->viewID] = view;
    // No owner and no template means the view was not made by OnInstantiate, so the master client
    // controls it.
    if (view->ownerActorNumber == 0 && view->templateName.empty()) view->isMine = local.isMasterClient;
}

void NetState::Unregister(NetworkView* view) {
    auto it = views.find(view->viewID);
    // Erases the entry only if it holds this view or a dead one. A view refused by Register as a
    // duplicate therefore cannot remove the one that holds the id.
    if (it != views.end() && (it->second.get() == view || !it->second)) views.erase(it);
}

// Null both for an unknown id and for a view that has since died, so callers need a single check.
NetworkView* NetState::View(int viewID) const {
    auto it = views.find(viewID);
    return it == views.end() ? nullptr : it->second.get();
}

Player NetState::LocalAsPlayer() const {
    Player p = local;
    p.nickName = nickName;
    return p;
}

// Fills in who sent a message. A sender who is not in the player list is left blank, except the
// local player, who is filled in from `local`; this also covers the time outside a room, when the
// local actor number is 0.
MessageInfo NetState::InfoFrom(int actor, int viewID, double timestamp) const {
    MessageInfo info;
    info.viewID = viewID;
    info.timestamp = timestamp;
    if (room)
        if (const Player* p = room->GetPlayer(actor)) info.sender = *p;
    if (info.sender.actorNumber == 0 && actor == local.actorNumber) info.sender = LocalAsPlayer();
    info.sender.isLocal = actor == local.actorNumber;
    return info;
}

// Without a room, custom properties are left as they are; in one, they and the master flag come
// from the player list, which must be up to date.
void NetState::RefreshLocal() {
    local.nickName = nickName;
    local.isLocal = true;
    if (!room) {
        local.actorNumber = 0;
        local.isMasterClient = true;
        return;
    }
    if (const Player* p = room->GetPlayer(local.actorNumber)) {
        local.isMasterClient = p->isMasterClient;
        local.customProperties = p->customProperties;
    }
}

// Orders players by actor number and works out both flags anew, so it has to run after a change of
// the players, the master client or the local actor number.
void NetState::SortPlayers() {
    if (!room) return;
    std::sort(room->players.begin(), room->players.end(),
              [](const Player& a, const Player& b) { return a.actorNumber < b.actorNumber; });
    for (auto& p : room->players) {
        p.isMasterClient = p.actorNumber == room->masterClientId;
        p.isLocal = p.actorNumber == local.actorNumber;
    }
}

void NetState::RemoveViewsOf(int actorNumber) {
    // Gathered first and destroyed afterwards, so a view that unregisters on the way out cannot
    // change `views` under the loop.
    std::vector<GameObject*> doomed;
    // Views without a template name stay, even if the player owned them.
    for (auto& [id, ref] : views)
        if (ref && ref->ownerActorNumber == actorNumber && !ref->templateName.empty())
            doomed.push_back(ref->transform()->root()->gameObject());
    for (auto* go : doomed) Object::Destroy(go);
}

// Removes the objects made from templates, whoever owns them; views without a template name remain
// registered. Collecting comes first here too, as in RemoveViewsOf.
void NetState::ClearRoomViews() {
    std::vector<GameObject*> doomed;
    for (auto& [id, ref] : views)
        if (ref && !ref->templateName.empty()) doomed.push_back(ref->transform()->root()->gameObject());
    for (auto* go : doomed) Object::Destroy(go);
}

}  // namespace kv
