/*
 * Serves rooms to game clients over one ENet host. Each Service round takes the waiting network
 * events, decodes packets and passes them to a handler that checks the sender and changes the peer
 * and room tables; afterwards the lobby changes gathered in that round go out, the shared registry
 * is synchronised when due, and silent connections are swept. Peers and rooms are owned by two
 * maps and point at each other with raw pointers, which LeaveRoom must untie before either is
 * destroyed. None of this state is locked, so one thread has to drive a server; the thread wrapper
 * at the end does that and hands out copied statistics under a mutex. Start binds the port and
 * must succeed before Service does anything.
 */
#include "server/rooms/RoomServer.h"

#include "protocol/Address.h"
#include "protocol/Wire.h"
#include "server/accounts/SessionToken.h"
#include "server/rooms/LiveryBuffer.h"
#include "server/rooms/RoundTimes.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <unistd.h>

namespace kv::server {

using namespace kv::wire;

namespace {

// ENet is initialised once per process, however many servers start in it.
std::once_flag g_enetInit;

// A monotonic clock: timeouts and token buckets would misbehave if setting the system time moved
// it.
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

/// Refills at `rate` tokens per second up to `burst`; a message takes one.
struct TokenBucket {
    double rate = 0, burst = 0, tokens = 0, last = 0;
    void Init(double r, double b, double now) { rate = r; burst = b; tokens = b; last = now; }
    // With rate 10 and burst 20, an empty bucket holds 2.5 tokens after 0.25 s: two messages pass
    // and the third is refused with 0.5 left. A long silence earns no more than `burst`.
    bool Take(double now) {
        tokens = std::min(burst, tokens + (now - last) * rate);
        // Moves on a refusal too: the fraction earned so far is already in `tokens` and would
        // otherwise be counted twice.
        last = now;
        if (tokens < 1.0) return false;
        tokens -= 1.0;
        return true;
    }
};

using Props = std::map<std::string, WireValue>;

struct Room;

// One connection, owned by Impl::peers. `room` and `actor` are set together in Enter and cleared
// together in LeaveRoom, and while they are set the room's `players` holds a pointer back to this
// peer.
struct Peer {
    // Null for the peers FeedForFuzzing makes; SendPacket then drops what it is given.
    ENetPeer* enet = nullptr;
    uint32_t id = 0;
    double connectedAt = 0;
    // Set once the hello is accepted; until then any other message is a fault.
    bool hello = false;
    // Once set, nothing more is sent to the peer or handled from it, though the entry stays in the
    // map until the connection has ended.
    bool closing = false;
    std::string nick;
    bool inLobby = false;
    Room* room = nullptr;
    // 0 outside a room; numbers in a room start at 1, so 0 can also stand for "nobody" in ToRoom.
    int actor = 0;
    // Not cleared on leaving a room, so they show up again in the next one.
    Props props;
    // Separate allowances, so that frequent stream updates cannot use up the one for calls and
    // requests.
    TokenBucket messages, streams;
    // Counts over the whole connection and never goes down.
    int faults = 0;
};

// A networked object covering the view ids from baseView up to baseView + viewCount - 1, each of
// which also has an entry in Room::viewOwner.
struct Object {
    int owner = 0;
    int baseView = 0;
    int viewCount = 1;
};

/// One entry of a room's ordered buffer: an instantiation or a buffered call, ready to send.
struct Buffered {
    int sender = 0;
    int viewId = 0;     ///< the call's view, or the object's first view
    bool instantiate = false;
    // Encoded once when it was first relayed; each later joiner gets these same bytes, including
    // the original sender and timestamp.
    std::vector<uint8_t> packet;
    LiveryTag livery;   ///< a livery call: a newer livery of the view replaces it
};

// A room lives as long as somebody is in it: LeaveRoom erases it with the last player. Changes to
// `objects`, `viewOwner` and `buffer` have to be made together, or later joiners would receive
// calls for objects that are gone.
struct Room {
    std::string name;
    uint8_t maxPlayers = 16;
    bool isOpen = true;
    bool isVisible = true;
    std::string password;
    Props props;
    // The property keys its creator chose to show in the lobby; the other properties stay inside
    // the room.
    std::set<std::string> lobbyKeys;
    std::map<int, Peer*> players;  // by actor number: the room's order
    int master = 0;
    // Only grows, so a number is not reused within the room and a returning player gets a fresh
    // range of view ids.
    int nextActor = 1;
    std::map<int, Object> objects;  // by first view id
    std::map<int, int> viewOwner;   // every networked view id → owner
    std::vector<Buffered> buffer;
    bool listed = false;            // the lobby was last told it exists
};

// Counts bytes, not characters, and accepts an empty string; callers that need a name test for
// that themselves.
bool ValidText(const std::string& s, std::size_t max) {
    if (s.size() > max) return false;
    // Unsigned on purpose: with a signed char the bytes of UTF-8 text from 0x80 up would be
    // negative and fail the test below.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;  // no control characters in names
    return true;
}

std::unique_ptr<PropertyT> MakeProperty(const std::string& key, const WireValue& v) {
    auto p = std::make_unique<PropertyT>();
    p->key = key;
    p->value = ToWire(v);
    return p;
}

}  // namespace

struct RoomServer::Impl {
    RoomServerOptions options;
    ENetHost* host = nullptr;
    // The port actually bound, which differs from the configured one when that is 0.
    uint16_t port = 0;
    uint32_t nextPeerId = 1;
    // Peers are held by pointer so that the addresses kept in Room::players stay valid while the
    // map changes.
    std::map<ENetPeer*, std::unique_ptr<Peer>> peers;
    std::map<std::string, std::unique_ptr<Room>> rooms;
    // Names rather than pointers, since a room may be erased between the change and FlushLobby.
    std::set<std::string> lobbyDirty;  // rooms whose lobby entry changed
    RoomServerStats counters;
    // Seconds added to both clocks below; AdvanceClock moves it.
    double clockOffset = 0;
    double lastSweep = 0;
    RoundTimes roundTimes;
    // The lobby shared with other servers: what they host, by room name.
    std::unique_ptr<RoomRegistry> registry;
    // As of the last heartbeat, without names hosted here. SyncSharedLobby compares the next view
    // with it to find what to tell the lobby.
    std::map<std::string, RegistryRoom> remote;
    int remotePlayersOnline = 0;
    // In WallNow time; 0 makes the next sync due at once.
    double nextHeartbeat = 0;

    double Now() const { return SteadySeconds() + clockOffset; }
    /// The clock heartbeats are stamped with: comparable between the servers of a lobby.
    double WallNow() const {
        using namespace std::chrono;
        // The system clock, because a steady clock counts from a different origin on each machine.
        return duration<double>(system_clock::now().time_since_epoch()).count() + clockOffset;
    }

    void Log(LogLevel level, const std::string& text) {
        if (options.log) {
            options.log(level, text);
            return;
        }
        const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
        std::fprintf(stderr, "[%s] %s\n", tag, text.c_str());
    }
    template <class... A>
    void Logf(LogLevel level, const char* fmt, A... a) {
        // Longer lines are cut to 511 characters.
        char buf[512];
        std::snprintf(buf, sizeof buf, fmt, a...);
        Log(level, buf);
    }

    // ---- sending ----
    void SendPacket(Peer& p, const std::vector<uint8_t>& bytes, uint8_t channel = kChannelReliable) {
        // Also what makes a closing peer silent, so a last message has to be sent before `closing`
        // is set.
        if (!p.enet || p.closing) return;
        // Without the flag ENet neither resends a lost packet nor delivers one that arrives behind
        // a newer one, which suits streams.
        enet_uint32 flags = channel == kChannelReliable ? ENET_PACKET_FLAG_RELIABLE : 0;
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
        // ENet takes over the packet only when the send succeeds; on failure it is still ours to
        // free.
        if (enet_peer_send(p.enet, channel, packet) != 0) enet_packet_destroy(packet);
    }
    template <class T>
    void Send(Peer& p, T message) {
        SendPacket(p, Encode(std::move(message)));
    }
    // `except` is an actor number; 0 leaves nobody out. The message is encoded once by the caller
    // and the same bytes go to each player.
    void ToRoom(Room& room, const std::vector<uint8_t>& bytes, int except, uint8_t channel = kChannelReliable) {
        for (auto& [actor, peer] : room.players)
            if (actor != except) {
                SendPacket(*peer, bytes, channel);
                ++counters.relayed;
            }
    }

    // ---- faults ----
    // A flood of junk from many peers must not flood the log (and the disk) as well: at most
    // kFaultLinesPerSecond lines a second name their message, the rest are counted in one line.
    static constexpr int kFaultLinesPerSecond = 20;
    struct FaultLog {
        // Far enough in the past that the first fault opens a new window.
        double windowStart = -1e9;
        int lines = 0;
        int unlogged = 0;
    } faultLog;

    /// Logs how many faults went without a line, once their second is over (or `now`).
    void FlushFaultLog(bool now = false) {
        const double t = Now();
        // Inside a running window the counts are kept, so the limit applies to the whole second.
        if (!now && t - faultLog.windowStart < 1.0) return;
        if (faultLog.unlogged > 0)
            Logf(LogLevel::Warning, "[Server] Dropped %d more messages in the last second without a line each",
                 faultLog.unlogged);
        // Starts a new window at this moment, with no lines written and none withheld.
        faultLog = {t, 0, 0};
    }

    // For example, 50 faults within one second give 20 lines, and the other 30 appear as a single
    // count at the first flush after that second.
    void LogFault(const Peer& p, const std::string& why) {
        // Has to come before the limit test, or a window already over would go on suppressing
        // lines.
        FlushFaultLog();
        if (faultLog.lines >= kFaultLinesPerSecond) {
            ++faultLog.unlogged;
            return;
        }
        ++faultLog.lines;
        Logf(LogLevel::Warning, "[Server] Dropped a message from peer %u (%s): %s", p.id, p.nick.c_str(), why.c_str());
    }

    // Counts a bad message against its sender and disconnects at the limit. Disconnecting takes
    // the peer out of its room and may destroy that room, so callers return straight afterwards
    // and do not touch a Room pointer they held.
    void Fault(Peer& p, const std::string& why) {
        ++counters.dropped;
        ++p.faults;
        LogFault(p, why);
        // The `closing` test keeps a peer already on its way out from being counted as
        // disconnected twice.
        if (p.faults >= options.faultLimit && !p.closing) {
            Logf(LogLevel::Warning, "[Server] Peer %u disconnected after %d faulty messages", p.id, p.faults);
            ++counters.disconnectedForFaults;
            Disconnect(p, Refusal::Faults);
        }
    }

    // Tells the peer why, takes it out of its room and lets ENet finish. The Peer itself stays in
    // the map, so references held further up the call chain remain valid.
    void Disconnect(Peer& p, Refusal reason) {
        if (p.closing) return;
        RefusedT r;
        r.reason = reason;
        // Goes before `closing` is set, since SendPacket drops everything after that.
        Send(p, r);
        LeaveRoom(p, false);
        p.closing = true;
        // The "later" variant lets queued packets leave first, the refusal above among them.
        if (p.enet) enet_peer_disconnect_later(p.enet, static_cast<enet_uint32>(reason));
    }

    // ---- lobby ----
    std::unique_ptr<RoomEntryT> Entry(const Room& room, bool removed) {
        // A removal carries the name but no players and no properties.
        auto e = std::make_unique<RoomEntryT>();
        e->name = room.name;
        e->removed = removed;
        // Fits in a byte: OnJoinRoom refuses anybody beyond maxPlayers, itself a byte.
        e->players = removed ? 0 : static_cast<uint8_t>(room.players.size());
        e->max_players = room.maxPlayers;
        e->is_open = room.isOpen;
        e->is_visible = room.isVisible;
        e->is_protected = !room.password.empty();
        if (!removed)
            for (auto& [k, v] : room.props)
                if (room.lobbyKeys.count(k)) e->props.push_back(MakeProperty(k, v));
        return e;
    }
    // A full room still counts as listable; a closed, hidden or empty one does not.
    bool Listable(const Room& room) const { return room.isVisible && room.isOpen && !room.players.empty(); }
    static bool Listable(const RegistryRoom& room) { return room.isVisible && room.isOpen && room.players > 0; }

    // Players online are those past their hello, wherever they are. Rooms are counted whether
    // listed or not, and the other servers' figures are as old as the last heartbeat.
    void FillCounts(RoomListT& list) {
        std::size_t players = 0, inRooms = 0;
        for (auto& [e, p] : peers) {
            if (p->hello) ++players;
            if (p->room) ++inRooms;
        }
        std::size_t remoteInRooms = 0;
        for (auto& [name, r] : remote) remoteInRooms += static_cast<std::size_t>(r.players);
        list.players_online = static_cast<int>(players) + remotePlayersOnline;
        list.room_count = static_cast<int>(rooms.size() + remote.size());
        list.players_in_rooms = static_cast<int>(inRooms + remoteInRooms);
    }

    /// Sends `entries` to `to`, split so that every packet stays well under the client's limit.
    void SendRoomList(const std::vector<Peer*>& to, std::vector<std::unique_ptr<RoomEntryT>> entries) {
        constexpr std::size_t kPerPacket = 100;
        std::size_t i = 0;
        // The body runs at least once, so an empty list still sends a packet with the counts. 250
        // entries become three packets of 100, 100 and 50.
        do {
            RoomListT list;
            FillCounts(list);
            for (std::size_t n = 0; n < kPerPacket && i < entries.size(); ++n) list.rooms.push_back(std::move(entries[i++]));
            auto bytes = Encode(std::move(list));
            for (Peer* p : to) SendPacket(*p, bytes);
        } while (i < entries.size());
    }

    // The starting point for a peer that joins the lobby; from then on it hears of changes through
    // FlushLobby and SyncSharedLobby.
    void SendFullList(Peer& p) {
        std::vector<std::unique_ptr<RoomEntryT>> entries;
        for (auto& [name, room] : rooms)
            if (Listable(*room)) {
                entries.push_back(Entry(*room, false));
                room->listed = true;
            }
        for (auto& [name, r] : remote)
            if (Listable(r)) entries.push_back(RemoteEntry(r, false));
        SendRoomList({&p}, std::move(entries));
    }

    std::vector<Peer*> LobbyPeers() {
        std::vector<Peer*> lobby;
        for (auto& [e, p] : peers)
            if (p->inLobby && !p->closing) lobby.push_back(p.get());
        return lobby;
    }

    // Runs after the events of a round, so a room that changed several times in it is described
    // once, in its final state.
    void FlushLobby() {
        if (lobbyDirty.empty()) return;
        std::vector<Peer*> lobby = LobbyPeers();
        std::vector<std::unique_ptr<RoomEntryT>> entries;
        for (auto& name : lobbyDirty) {
            auto it = rooms.find(name);
            if (it != rooms.end() && Listable(*it->second)) {
                entries.push_back(Entry(*it->second, false));
                it->second->listed = true;
            } else {
                // The room has been erased already, so a blank one lends its name to the removal
                // entry.
                Room gone;
                gone.name = name;
                entries.push_back(Entry(it != rooms.end() ? *it->second : gone, true));
                if (it != rooms.end()) it->second->listed = false;
            }
        }
        // Cleared even when nobody is in the lobby: whoever joins later gets the full list.
        lobbyDirty.clear();
        if (!lobby.empty()) SendRoomList(lobby, std::move(entries));
    }

    // ---- rooms ----
    std::unique_ptr<PlayerInfoT> Info(const Peer& p) {
        auto info = std::make_unique<PlayerInfoT>();
        info->actor = p.actor;
        info->nick = p.nick;
        for (auto& [k, v] : p.props) info->props.push_back(MakeProperty(k, v));
        return info;
    }

    // Puts the peer into the room and brings it up to date. The callers have checked that it is in
    // no room and may enter this one, and the room must already be in `rooms`, where LeaveRoom
    // erases it.
    void Enter(Peer& p, Room& room) {
        p.inLobby = false;
        p.room = &room;
        p.actor = room.nextActor++;
        // True for the creator, who thus becomes the first master client as player 1.
        if (room.players.empty()) room.master = p.actor;
        // Comes before the reply is built, so the newcomer finds itself in its own player list.
        room.players[p.actor] = &p;
        lobbyDirty.insert(room.name);

        RoomJoinedT joined;
        joined.name = room.name;
        joined.max_players = room.maxPlayers;
        joined.is_open = room.isOpen;
        joined.is_visible = room.isVisible;
        joined.is_protected = !room.password.empty();
        joined.master = room.master;
        joined.local_actor = p.actor;
        for (auto& [k, v] : room.props) joined.props.push_back(MakeProperty(k, v));
        for (auto& [actor, other] : room.players) joined.players.push_back(Info(*other));
        // Must precede the buffered packets: the reliable channel keeps the order, so the client
        // knows the room and its players before objects arrive.
        Send(p, std::move(joined));
        // The newcomer's copy reaches everybody's state: objects and buffered calls, in order.
        for (const auto& b : room.buffer) SendPacket(p, b.packet);

        PlayerEnteredT entered;
        entered.player = Info(p);
        ToRoom(room, Encode(std::move(entered)), p.actor);
        Logf(LogLevel::Info, "[Server] %s joined room \"%s\" as player %d (%zu in the room)", p.nick.c_str(),
             room.name.c_str(), p.actor, room.players.size());
    }

    // Does nothing outside a room. With the last player the Room is destroyed, so callers must not
    // use a pointer to it afterwards. `tell` sends the leaver a confirmation; it is false when the
    // connection is ending.
    void LeaveRoom(Peer& p, bool tell) {
        Room* room = p.room;
        if (!room) return;
        // Kept because p.actor is reset below while the cleanup and the messages still need the
        // number.
        int actor = p.actor;
        room->players.erase(actor);
        p.room = nullptr;
        p.actor = 0;
        // A leaver's objects and buffered calls go with it.
        for (auto it = room->objects.begin(); it != room->objects.end();) {
            if (it->second.owner == actor) {
                // The object's views are released first; the buffer cleanup below recognises dead
                // views by their absence here.
                for (int v = it->second.baseView; v < it->second.baseView + it->second.viewCount; ++v) room->viewOwner.erase(v);
                it = room->objects.erase(it);
            } else {
                ++it;
            }
        }
        // Also drops other players' calls on views that no longer exist. Ids below kViewsPerActor
        // are scene views, which never have an owner entry, so calls on those survive unless the
        // leaver sent them.
        std::erase_if(room->buffer, [&](const Buffered& b) {
            return b.sender == actor || (b.viewId >= kViewsPerActor && !room->viewOwner.count(b.viewId));
        });
        if (tell) Send(p, RoomLeftT{});
        Logf(LogLevel::Info, "[Server] %s left room \"%s\"", p.nick.c_str(), room->name.c_str());
        lobbyDirty.insert(room->name);
        if (room->players.empty()) {
            Logf(LogLevel::Info, "[Server] Room \"%s\" closed: nobody left", room->name.c_str());
            // Frees the name in the shared lobby at once instead of leaving it to expire.
            if (registry) registry->Remove(room->name);
            rooms.erase(room->name);
            // `room` is dangling from here on.
            return;
        }
        PlayerLeftT left;
        left.actor = actor;
        // The leaver is already out of `players`, so 0 reaches exactly those who remain.
        ToRoom(*room, Encode(std::move(left)), 0);
        // Announced after the departure. If players 1, 3 and 4 are present and 1 leaves, 3 takes
        // over, being the lowest number.
        if (room->master == actor) {
            room->master = room->players.begin()->first;  // the longest-present player
            MasterChangedT changed;
            changed.actor = room->master;
            ToRoom(*room, Encode(std::move(changed)), 0);
            Logf(LogLevel::Info, "[Server] Room \"%s\": player %d is the master client now", room->name.c_str(), room->master);
        }
    }

    // Turns down a request without counting a fault: a full room or a taken name is no
    // misbehaviour.
    void Fail(Peer& p, bool creating, Error error, const char* message) {
        RoomFailedT f;
        f.creating = creating;
        f.error = error;
        f.message = message;
        Send(p, std::move(f));
    }

    // On false the fault is already recorded and `out` may be partly filled, so callers read into
    // something they can throw away. A key given twice keeps its last value.
    bool ReadProps(Peer& p, const std::vector<std::unique_ptr<PropertyT>>& in, Props& out) {
        if (in.size() > kMaxProperties) {
            Fault(p, "too many properties");
            return false;
        }
        for (auto& prop : in) {
            if (!prop || !prop->value || prop->key.empty() || !ValidText(prop->key, kMaxKeyLength)) {
                Fault(p, "bad property key");
                return false;
            }
            auto v = FromWire(*prop->value);
            if (!v || ValueLength(*v) > kMaxStringValue) {
                Fault(p, "bad property value for \"" + prop->key + "\"");
                return false;
            }
            out[prop->key] = std::move(*v);
        }
        return true;
    }

    // ---- handlers ----
    void OnHello(Peer& p, HelloT& m) {
        if (p.hello) return Fault(p, "second hello");
        // An empty configured id admits every application.
        if (!options.appId.empty() && m.app_id != options.appId) {
            Logf(LogLevel::Warning, "[Server] Peer %u refused: unknown application id", p.id);
            return Disconnect(p, Refusal::BadHello);
        }
        if (!ValidText(m.nick, kMaxNickLength)) {
            Logf(LogLevel::Warning, "[Server] Peer %u refused: nickname over %zu bytes or with control characters", p.id,
                 kMaxNickLength);
            return Disconnect(p, Refusal::BadHello);
        }
        std::string nick = m.nick;
        // May replace `nick` with the signed name, so the peer's name is set only afterwards.
        if (!SignedInName(p, m.token, nick)) return Disconnect(p, Refusal::BadHello);
        // Set before the counts are taken, so the welcome includes the player itself.
        p.hello = true;
        p.nick = nick;
        WelcomeT w;
        // The same clock that stamps remote calls and streams, so a client can relate their
        // timestamps to its own.
        w.server_time = Now();
        w.nick = nick;
        RoomListT counts;
        FillCounts(counts);
        w.players_online = counts.players_online;
        Send(p, std::move(w));
        Logf(LogLevel::Info, "[Server] %s connected (peer %u)", p.nick.c_str(), p.id);
    }

    // With an account secret the name is the one the account service signed, whatever the hello
    // says; a guest (when admitted) keeps the hello's name.
    bool SignedInName(const Peer& p, const std::string& token, std::string& nick) {
        // Without a secret there is nothing to verify, and the name from the hello stands.
        if (options.accountSecret.empty()) return true;
        std::string why;
        // The offset is included so that AdvanceClock ages tokens as well.
        auto claims = VerifySessionToken(options.accountSecret, token, UnixNow() + static_cast<int64_t>(clockOffset), why);
        if (claims && !claims->displayName.empty() && ValidText(claims->displayName, kMaxNickLength)) {
            nick = claims->displayName;
            return true;
        }
        // The token was good but its name is unusable, so the verifier left no reason to report.
        if (claims) why = claims->displayName.empty() ? "the account has no display name" : "the display name does not fit";
        // Reached with a missing token as well as a rejected one; `nick` is untouched here.
        if (options.allowGuests) {
            Logf(LogLevel::Info, "[Server] Peer %u joins as a guest (%s)", p.id, why.c_str());
            return true;
        }
        Logf(LogLevel::Warning, "[Server] Peer %u refused: %s", p.id, why.c_str());
        return false;
    }

    // Checks everything local first and claims the name in the shared lobby last: the claim can
    // block on Redis, and a refusal after it would leave the name taken for a room that does not
    // exist.
    void OnCreateRoom(Peer& p, CreateRoomT& m) {
        if (p.room) return Fail(p, true, Error::NotReady, "already in a room");
        if (m.name.empty() || !ValidText(m.name, kMaxRoomNameLength))
            return Fail(p, true, Error::InvalidName, "room names have 1 to 32 bytes");
        if (m.password.size() > kMaxPasswordLength) return Fail(p, true, Error::InvalidName, "password too long");
        if (rooms.count(m.name)) return Fail(p, true, Error::GameIdAlreadyExists, "a room of that name exists");
        auto room = std::make_unique<Room>();
        // Reads straight into the new room, which is simply discarded if a property is bad.
        if (!ReadProps(p, m.props, room->props)) return;
        if (m.lobby_keys.size() > kMaxProperties) return Fault(p, "too many lobby keys");
        for (auto& k : m.lobby_keys) room->lobbyKeys.insert(k);
        room->name = m.name;
        // With a server limit of 16, asking for 0 or 40 gives 16 and asking for 4 gives 4.
        room->maxPlayers = m.max_players == 0 ? options.maxPlayersPerRoom : std::min(m.max_players, options.maxPlayersPerRoom);
        room->isOpen = m.is_open;
        room->isVisible = m.is_visible;
        room->password = m.password;
        if (!ClaimShared(*room)) return Fail(p, true, Error::GameIdAlreadyExists, "a room of that name exists");
        // Taken before the pointer moves into the map; the Room itself stays where it is on the
        // heap.
        Room& r = *room;
        rooms[m.name] = std::move(room);
        Logf(LogLevel::Info, "[Server] %s created room \"%s\"%s", p.nick.c_str(), r.name.c_str(),
             r.password.empty() ? "" : " (protected)");
        // The client hears that the room was created before Enter tells it that it has joined.
        Send(p, RoomCreatedT{});
        Enter(p, r);
    }

    // The password is tested last, so a closed or full room answers as such and costs no fault.
    void OnJoinRoom(Peer& p, JoinRoomT& m) {
        if (p.room) return Fail(p, false, Error::NotReady, "already in a room");
        auto it = rooms.find(m.name);
        if (it == rooms.end()) return Fail(p, false, Error::GameDoesNotExist, "no such room");
        Room& room = *it->second;
        if (!room.isOpen) return Fail(p, false, Error::GameClosed, "the room is closed");
        if (room.players.size() >= room.maxPlayers) return Fail(p, false, Error::GameFull, "the room is full");
        if (!room.password.empty() && !SamePassword(room.password, m.password)) {
            Fail(p, false, Error::WrongPassword, "wrong password");
            return Fault(p, "wrong password for room \"" + room.name + "\"");  // guessing costs the connection
        }
        Enter(p, room);
    }

    // Walks the whole of `a` instead of stopping at the first difference, so the time taken does
    // not show how much of a guess was right. Differing lengths alone give a mismatch: for 3 and 2
    // bytes `diff` starts at 1.
    static bool SamePassword(const std::string& a, const std::string& b) {
        unsigned diff = static_cast<unsigned>(a.size() ^ b.size());
        for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i]) ^ (i < b.size() ? static_cast<unsigned char>(b[i]) : 0u);
        return diff == 0;
    }

    bool IsMaster(const Peer& p) const { return p.room && p.room->master == p.actor; }

    // Closing or hiding a room affects the lobby list and new joiners; the players inside stay.
    void OnSetRoomFlags(Peer& p, SetRoomFlagsT& m) {
        if (!p.room) return Fault(p, "room flags outside a room");
        if (!IsMaster(p)) return Fault(p, "room flags from a player who is not the master client");
        p.room->isOpen = m.is_open;
        p.room->isVisible = m.is_visible;
        lobbyDirty.insert(p.room->name);
        RoomFlagsT f;
        f.is_open = m.is_open;
        f.is_visible = m.is_visible;
        // Goes to the sender too, so all members apply the flags from the same message.
        ToRoom(*p.room, Encode(std::move(f)), 0);
    }

    void OnSetProperties(Peer& p, SetPropertiesT& m) {
        if (!p.room) return Fault(p, "properties outside a room");
        if (m.room && !IsMaster(p)) return Fault(p, "room properties from a player who is not the master client");
        // Read completely before anything is applied: one bad property leaves the target
        // unchanged.
        Props changed;
        if (!ReadProps(p, m.props, changed)) return;
        Props& target = m.room ? p.room->props : p.props;
        // A merge: keys not mentioned keep their values.
        for (auto& [k, v] : changed) target[k] = v;
        if (m.room) lobbyDirty.insert(p.room->name);
        PropertiesChangedT out;
        out.room = m.room;
        // 0 marks a change to the room itself, since no player has that number.
        out.actor = m.room ? 0 : p.actor;
        for (auto& [k, v] : changed) out.props.push_back(MakeProperty(k, v));
        ToRoom(*p.room, Encode(std::move(out)), 0);
    }

    void OnKick(Peer& p, KickT& m) {
        if (!p.room) return Fault(p, "kick outside a room");
        if (!IsMaster(p)) {
            Logf(LogLevel::Warning, "[Server] Kick of player %d by %s refused: only the master client may kick", m.actor,
                 p.nick.c_str());
            return Fault(p, "kick from a player who is not the master client");
        }
        auto it = p.room->players.find(m.actor);
        // An unknown number is no fault, as the player may have left while the kick was on its
        // way; kicking oneself is ignored.
        if (it == p.room->players.end() || it->second == &p) return;
        Logf(LogLevel::Info, "[Server] %s removed player %d from room \"%s\"", p.nick.c_str(), m.actor, p.room->name.c_str());
        // The kicked player stays connected and is told it has left. The room survives this,
        // because the master is still in it.
        LeaveRoom(*it->second, true);
    }

    // Registers an object's views, then buffers and relays its creation. All tests come before the
    // first change, so a refused message leaves the room as it was.
    void OnInstantiate(Peer& p, InstantiateT& m) {
        Room* room = p.room;
        if (!room) return Fault(p, "instantiation outside a room");
        int first = p.actor * kViewsPerActor;
        if (m.view_count < 1 || m.view_count > kMaxViewsPerObject) return Fault(p, "bad view count");
        // Each player has its own block of ids. If kViewsPerActor were 1000, player 2 could use
        // 2001 to 2999, and an object of 3 views could start at 2997 but not at 2998.
        if (m.view_id <= first || m.view_id + m.view_count > first + kViewsPerActor)
            return Fault(p, "view id " + std::to_string(m.view_id) + " outside the sender's range");
        for (int v = m.view_id; v < m.view_id + m.view_count; ++v)
            if (room->viewOwner.count(v)) return Fault(p, "view id " + std::to_string(v) + " in use");
        if (m.template_name.empty() || !ValidText(m.template_name, kMaxTemplateName)) return Fault(p, "bad template name");
        if (!m.position || !m.rotation) return Fault(p, "instantiation without a pose");
        if (room->buffer.size() >= options.maxBufferedPerRoom) return Fault(p, "room buffer full");
        room->objects[m.view_id] = {p.actor, m.view_id, m.view_count};
        for (int v = m.view_id; v < m.view_id + m.view_count; ++v) room->viewOwner[v] = p.actor;
        // Overwrites whatever the message claimed before it is encoded.
        m.owner = p.actor;
        auto bytes = Encode(m);
        room->buffer.push_back({p.actor, m.view_id, true, bytes, {}});
        ToRoom(*room, bytes, p.actor);
    }

    // The id must be the object's first view, which is the key in `objects`; a later view of the
    // same object is not found and counts as a fault.
    void OnDestroy(Peer& p, DestroyT& m) {
        Room* room = p.room;
        if (!room) return Fault(p, "destroy outside a room");
        auto it = room->objects.find(m.view_id);
        if (it == room->objects.end() || it->second.owner != p.actor) return Fault(p, "destroy of an object not the sender's");
        for (int v = it->second.baseView; v < it->second.baseView + it->second.viewCount; ++v) room->viewOwner.erase(v);
        room->objects.erase(it);
        // Relies on the views having been released above. It removes the creation and the calls on
        // the object, so later joiners never hear of it.
        std::erase_if(room->buffer, [&](const Buffered& b) { return b.viewId >= kViewsPerActor && !room->viewOwner.count(b.viewId); });
        ToRoom(*room, Encode(m), p.actor);
    }

    /// Only an object's owner may call through or stream its views; scene views: any member calls.
    bool MayUse(Peer& p, int viewId, bool stream) {
        // The caller has made sure the peer is in a room. Zero and negative ids name no view.
        if (viewId <= 0) return false;
        // Scene views belong to no player: any member may call through them, but the master client
        // alone streams them.
        if (viewId < kViewsPerActor) return !stream || IsMaster(p);
        auto it = p.room->viewOwner.find(viewId);
        return it != p.room->viewOwner.end() && it->second == p.actor;
    }

    // Validates the call, checks the right to the view, stamps it and then routes it: to one
    // player when to_actor is set, otherwise by target. The sender never gets a copy of a call
    // routed by target.
    void OnRpc(Peer& p, RpcT& m) {
        Room* room = p.room;
        if (!room) return Fault(p, "remote call outside a room");
        if (m.name.empty() || !ValidText(m.name, kMaxRpcNameLength)) return Fault(p, "bad remote call name");
        if (m.args.size() > kMaxRpcArgs) return Fault(p, "too many arguments");
        std::vector<WireValue> values;
        for (auto& a : m.args) {
            if (!a) return Fault(p, "missing argument");
            auto v = FromWire(*a);
            if (!v) return Fault(p, "argument of unknown type");
            if (std::holds_alternative<std::string>(*v) && ValueLength(*v) > kMaxStringValue)
                return Fault(p, "string argument over " + std::to_string(kMaxStringValue) + " bytes");
            values.push_back(std::move(*v));
        }
        if (!MayUse(p, m.view_id, false))
            return Fault(p, "remote call \"" + m.name + "\" on view " + std::to_string(m.view_id) + ", not the sender's");
        m.sender = p.actor;  // the server says who sent it, never the message
        m.timestamp = Now();
        if (m.to_actor != 0) {
            auto it = room->players.find(m.to_actor);
            if (it == room->players.end()) return;  // gone meanwhile
            // A named recipient overrides the target that was sent, so such a call is never
            // buffered.
            m.target = Target::Others;
            SendPacket(*it->second, Encode(m));
            ++counters.relayed;
            return;
        }
        switch (m.target) {
            case Target::MasterClient: {
                if (room->master == p.actor) return;  // the master ran it itself
                // The master is always among the players: Enter sets the first one and LeaveRoom
                // passes the role on.
                SendPacket(*room->players[room->master], Encode(m));
                ++counters.relayed;
                return;
            }
            case Target::AllBuffered:
            case Target::OthersBuffered: {
                std::string why;
                // An empty result means the livery call is malformed, with the reason in `why`.
                auto livery = ReadLiveryTag(m.name, values, why);
                if (!livery) return Fault(p, why);
                // Comes before the size test, so that entries replaced by a newer livery no longer
                // count against the limit.
                if (!KeepLatestLivery(room->buffer, m.view_id, *livery))
                    return Fault(p, "livery chunk beyond the size of its picture");
                if (room->buffer.size() >= options.maxBufferedPerRoom) return Fault(p, "room buffer full");
                // Encoded after the sender and time were set, so the stored copy carries them to
                // later joiners.
                auto bytes = Encode(m);
                room->buffer.push_back({p.actor, m.view_id, false, bytes, *livery});
                ToRoom(*room, bytes, p.actor);
                return;
            }
            case Target::All:
            // Even for All the server leaves the sender out.
            case Target::Others: ToRoom(*room, Encode(m), p.actor); return;
        }
        // The target comes off the wire and may hold a value outside the enum.
        Fault(p, "unknown target");
    }

    // Relayed on the unreliable channel and not buffered: a later joiner waits for the next
    // update.
    void OnStream(Peer& p, StreamT& m) {
        if (!p.room) return Fault(p, "stream outside a room");
        if (!MayUse(p, m.view_id, true))
            return Fault(p, "stream for view " + std::to_string(m.view_id) + ", not the sender's");
        m.sender = p.actor;
        m.timestamp = Now();
        ToRoom(*p.room, Encode(m), p.actor, kChannelStream);
    }

    // The gate for everything a client sends: rate limit, decoding, hello and channel are checked
    // in that order before a handler runs. The limit comes first so that a flood does not cost
    // decoding time.
    void OnPacket(Peer& p, const ENetPacket& packet, uint8_t channel) {
        if (p.closing) return;
        double now = Now();
        bool stream = channel == kChannelStream;
        if (!(stream ? p.streams : p.messages).Take(now)) {
            ++counters.dropped;
            if (stream) return;  // a stream message too many is only dropped: the next one replaces it
            ++p.faults;          // a flood of messages costs the connection like junk does
            // Up to the limit the excess is counted without a log line; here Fault logs it and
            // disconnects.
            if (p.faults >= options.faultLimit) Fault(p, "over the message rate");
            return;
        }
        std::string why;
        auto env = Decode(packet.data, packet.dataLength, kMaxClientPacket, why);
        if (!env) {
            // Recognised by the beginning of Decode's message, so that wording must not change
            // without this line. A client of another version is told so instead of collecting
            // faults.
            if (why.rfind("wire version", 0) == 0) {
                Logf(LogLevel::Warning, "[Server] Peer %u refused: %s", p.id, why.c_str());
                return Disconnect(p, Refusal::VersionMismatch);
            }
            return Fault(p, why);
        }
        BodyUnion& body = env->body;
        if (!p.hello && body.type != Body::Hello) return Fault(p, "message before the hello");
        // Holds both ways: streams must use their channel, and nothing else may.
        if (stream != (body.type == Body::Stream)) return Fault(p, "message on the wrong channel");
        switch (body.type) {
            case Body::Hello: return OnHello(p, *body.AsHello());
            case Body::JoinLobby:
                // Enter takes a peer out of the lobby, so a peer is in a room or in the lobby but
                // not both.
                if (p.room) return Fault(p, "lobby join from inside a room");
                if (p.inLobby) return;
                p.inLobby = true;
                Send(p, LobbyJoinedT{});
                return SendFullList(p);
            case Body::LeaveLobby:
                if (!p.inLobby) return;
                p.inLobby = false;
                return Send(p, LobbyLeftT{});
            case Body::CreateRoom: return OnCreateRoom(p, *body.AsCreateRoom());
            case Body::JoinRoom: return OnJoinRoom(p, *body.AsJoinRoom());
            case Body::LeaveRoom:
                if (!p.room) return;
                return LeaveRoom(p, true);
            case Body::SetRoomFlags: return OnSetRoomFlags(p, *body.AsSetRoomFlags());
            case Body::SetProperties: return OnSetProperties(p, *body.AsSetProperties());
            case Body::Kick: return OnKick(p, *body.AsKick());
            case Body::Instantiate: return OnInstantiate(p, *body.AsInstantiate());
            case Body::Destroy: return OnDestroy(p, *body.AsDestroy());
            case Body::Rpc: return OnRpc(p, *body.AsRpc());
            case Body::Stream: return OnStream(p, *body.AsStream());
            default: return Fault(p, "a server's message sent by a client");
        }
    }

    // `key` takes the place of the ENet pointer in the map for a peer without a connection; `e` is
    // null then and the ENet settings are skipped.
    Peer& OnConnect(ENetPeer* e, ENetPeer* key = nullptr) {
        auto p = std::make_unique<Peer>();
        p->enet = e;
        p->id = nextPeerId++;
        double now = Now();
        p->connectedAt = now;
        p->messages.Init(options.messageRate, options.messageBurst, now);
        p->streams.Init(options.streamRate, options.streamBurst, now);
        if (e) {
            // 0 keeps ENet's default for the retry limit; the two times bound how long an
            // unanswered peer is kept.
            enet_peer_timeout(e, 0, options.timeoutMinimumMs, options.timeoutMaximumMs);
            enet_peer_ping_interval(e, options.pingIntervalMs);
            // ENet's throttle drops unreliable packets whenever the round trip wavers; a stream
            // is a few hundred bytes a second, and a dropped one is a visible hitch.
            enet_peer_throttle_configure(e, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
        }
        Peer& ref = *p;
        peers[e ? e : key] = std::move(p);
        return ref;
    }

    void OnDisconnect(ENetPeer* e) {
        auto it = peers.find(e);
        // Nothing to do for a peer that Sweep has already forgotten.
        if (it == peers.end()) return;
        Peer& p = *it->second;
        if (p.hello)
            Logf(LogLevel::Info, "[Server] %s disconnected (peer %u)", p.nick.c_str(), p.id);
        // Before the erase below, or the room would keep a pointer to a destroyed Peer.
        LeaveRoom(p, false);
        peers.erase(it);
    }

    // ---- the shared lobby ----
    RegistryRoom Registered(const Room& room) const {
        RegistryRoom r;
        r.name = room.name;
        r.players = static_cast<int>(room.players.size());
        r.maxPlayers = room.maxPlayers;
        r.isOpen = room.isOpen;
        r.isVisible = room.isVisible;
        r.isProtected = !room.password.empty();
        for (auto& [k, v] : room.props)
            if (room.lobbyKeys.count(k)) r.props[k] = v;
        return r;
    }

    // Unlike Entry it fills in `server`, which tells the client where the room is hosted.
    std::unique_ptr<RoomEntryT> RemoteEntry(const RegistryRoom& r, bool removed) {
        auto e = std::make_unique<RoomEntryT>();
        e->name = r.name;
        e->removed = removed;
        e->players = removed ? 0 : static_cast<uint8_t>(r.players);
        e->max_players = static_cast<uint8_t>(r.maxPlayers);
        e->is_open = r.isOpen;
        e->is_visible = r.isVisible;
        e->is_protected = r.isProtected;
        e->server = r.server;
        if (!removed)
            for (auto& [k, v] : r.props) e->props.push_back(MakeProperty(k, v));
        return e;
    }

    /// A new room's name must be free on every server of the lobby.
    bool ClaimShared(const Room& room) {
        if (!registry) return true;
        // The last known view settles the common case without asking Redis; the claim below
        // decides when two servers want a name at the same moment.
        if (remote.count(room.name)) return false;
        RegistryRoom r = Registered(room);
        r.players = 1;  // its creator, entering now
        // An unreachable Redis counts as success, so this server can go on opening rooms alone.
        return registry->Claim(r, WallNow()) != ClaimResult::TakenElsewhere;
    }

    /// The heartbeat: publishes this server's rooms and tells the lobby what changed elsewhere.
    void SyncSharedLobby() {
        if (!registry) return;
        double now = WallNow();
        if (now < nextHeartbeat) return;
        // Counted from now, not from the missed due time, so a late round is not followed by
        // several heartbeats in a row.
        nextHeartbeat = now + registry->options().heartbeat;
        std::vector<RegistryRoom> mine;
        for (auto& [name, room] : rooms) mine.push_back(Registered(*room));
        std::size_t online = 0;
        for (auto& [e, p] : peers) online += p->hello;
        std::vector<std::string> lost;
        registry->Publish(mine, static_cast<int>(online), now, lost);
        for (auto& name : lost)
            Logf(LogLevel::Warning, "[Server] Shared lobby: another server took the name of room \"%s\" while this one "
                                    "was silent; the room stays here, unlisted", name.c_str());
        RegistryView view = registry->Others(now);
        remotePlayersOnline = view.playersOnline;
        std::map<std::string, RegistryRoom> next;
        for (auto& r : view.rooms)
            if (!rooms.count(r.name)) next[r.name] = std::move(r);
        std::vector<std::unique_ptr<RoomEntryT>> entries;
        // Finds what changed since the last view. A room going from 3 to 4 players is sent again
        // and one that closed is sent as removed; a new stamp alone sends nothing, because the
        // comparison leaves it out.
        for (auto& [name, r] : next) {
            auto it = remote.find(name);
            bool was = it != remote.end() && Listable(it->second);
            if (Listable(r) && (!was || !(it->second == r))) entries.push_back(RemoteEntry(r, false));
            else if (!Listable(r) && was) entries.push_back(RemoteEntry(r, true));
        }
        // Rooms that were shown and are now missing altogether, because they closed or their
        // server fell silent.
        for (auto& [name, r] : remote)
            if (!next.count(name) && Listable(r)) entries.push_back(RemoteEntry(r, true));
        // Replaced before sending, since the counts in each list packet are taken from it.
        remote = std::move(next);
        auto lobby = LobbyPeers();
        if (!entries.empty() && !lobby.empty()) SendRoomList(lobby, std::move(entries));
    }

    /// The address players reach this server at, as the shared lobby lists it.
    std::string PublicAddress() const {
        // A configured "host:port" is used unchanged and a bare host gets the bound port, so the
        // socket must be bound first. With nothing configured the bind address serves, or the
        // machine's name when bound to all interfaces: a host named "alpha" on port 5000 becomes
        // "alpha:5000".
        const std::string& configured = options.registry.publicAddress;
        std::string host;
        int p = 0;
        if (wire::SplitHostPort(configured, host, p)) return configured;
        host = configured;
        if (host.empty()) {
            host = options.bindAddress;
            if (host.empty() || host == "0.0.0.0" || host == "::") {
                // Zeroed and filled to one byte less than its size, so the name ends in a null
                // even if it was cut.
                char name[256] = {};
                host = gethostname(name, sizeof name - 1) == 0 ? name : "localhost";
            }
        }
        // A colon means an IPv6 address, which needs brackets to keep the port apart: "::1"
        // becomes "[::1]:5000".
        if (host.find(':') != std::string::npos) host = "[" + host + "]";
        return host + ":" + std::to_string(port);
    }

    // At most twice a second, drops connections that never sent an accepted hello, so they do not
    // occupy peer slots.
    void Sweep() {
        double now = Now();
        if (now - lastSweep < 0.5) return;
        lastSweep = now;
        for (auto& [e, p] : peers)
            if (p->enet && !p->hello && !p->closing && now - p->connectedAt > options.helloTimeout) {
                p->closing = true;
                enet_peer_disconnect_now(e, static_cast<enet_uint32>(Refusal::BadHello));
            }
        // disconnect_now sends no event: forget those peers here.
        for (auto it = peers.begin(); it != peers.end();)
            if (!it->second->hello && it->second->closing && it->second->enet &&
                it->second->enet->state == ENET_PEER_STATE_DISCONNECTED)
                it = peers.erase(it);
            else
                ++it;
    }
};

RoomServer::RoomServer(RoomServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

RoomServer::~RoomServer() { Stop(); }

// Binds the socket, learns the real port and then joins the shared lobby; that order matters
// because the published address contains the port. On false `error` says why.
bool RoomServer::Start(std::string& error) {
    std::call_once(g_enetInit, [] { enet_initialize(); });
    ENetAddress address{};
    // Tries a numeric address first and looks the text up as a host name if it is not one.
    if (enet_address_set_host_ip(&address, impl_->options.bindAddress.c_str()) != 0 &&
        enet_address_set_host(&address, impl_->options.bindAddress.c_str()) != 0) {
        error = "cannot read the bind address \"" + impl_->options.bindAddress + "\"";
        return false;
    }
    address.port = impl_->options.port;
    // The two zeros mean no bandwidth limit in either direction.
    impl_->host = enet_host_create(&address, impl_->options.maxPeers, kEnetChannels, 0, 0);
    if (!impl_->host) {
        error = "cannot bind UDP port " + std::to_string(impl_->options.port) + " on " + impl_->options.bindAddress;
        return false;
    }
    ENetAddress bound{};
    // Asked from the socket because port 0 lets the system choose one.
    enet_socket_get_address(impl_->host->socket, &bound);
    impl_->port = bound.port;
    impl_->Logf(LogLevel::Info, "[Server] Rooms served on %s:%u (UDP)", impl_->options.bindAddress.c_str(),
                static_cast<unsigned>(impl_->port));
    if (!impl_->options.registry.redis.empty()) {
        // The registry belongs to this Impl, so the pointer its log callback keeps does not
        // outlive it.
        Impl* s = impl_.get();
        impl_->registry = std::make_unique<RoomRegistry>(impl_->options.registry, impl_->PublicAddress(),
                                                         [s](bool warning, const std::string& line) {
                                                             s->Log(warning ? LogLevel::Warning : LogLevel::Info, line);
                                                         });
        impl_->nextHeartbeat = 0;
        // Run right away, so rooms on other servers are known before the first client is served.
        impl_->SyncSharedLobby();
    }
    return true;
}

// One round: waits up to timeoutMs for the first event, then handles what is there without waiting
// again. Does nothing before Start or after Stop.
void RoomServer::Service(uint32_t timeoutMs) {
    Impl& s = *impl_;
    if (!s.host) return;
    s.FlushFaultLog();
    ENetEvent event;
    int got = enet_host_service(s.host, &event, timeoutMs);
    bool busy = got > 0;
    // Started after the wait, so the round times measure work and not idling.
    double start = SteadySeconds();
    while (got > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: s.OnConnect(event.peer); break;
            case ENET_EVENT_TYPE_DISCONNECT: s.OnDisconnect(event.peer); break;
            case ENET_EVENT_TYPE_RECEIVE: {
                auto it = s.peers.find(event.peer);
                // A packet from a peer no longer in the map is ignored, yet still freed below.
                if (it != s.peers.end()) s.OnPacket(*it->second, *event.packet, event.channelID);
                enet_packet_destroy(event.packet);
                break;
            }
            default: break;
        }
        got = enet_host_check_events(s.host, &event);
    }
    // After all events and before the host flush, so the round's lobby changes are merged and
    // leave in the same round.
    s.FlushLobby();
    s.SyncSharedLobby();
    s.Sweep();
    enet_host_flush(s.host);
    if (busy) s.roundTimes.Add((SteadySeconds() - start) * 1000.0);
}

// Says goodbye, closes the socket, withdraws from the shared lobby and then empties the tables. A
// second call returns early because `host` is null.
void RoomServer::Stop() {
    Impl& s = *impl_;
    s.FlushFaultLog(true);
    if (!s.host) return;
    for (auto& [e, p] : s.peers) enet_peer_disconnect(e, 0);
    // Give the goodbyes a moment to leave; a peer that does not answer is dropped anyway.
    ENetEvent event;
    // Ends after 20 turns of up to 5 ms, about 100 ms when nothing happens. Packets still arriving
    // are freed unread and do not count as a turn.
    for (int i = 0; i < 20 && enet_host_service(s.host, &event, 5) >= 0;)
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        else ++i;
    enet_host_destroy(s.host);
    s.host = nullptr;
    if (s.registry) {
        std::vector<std::string> names;
        // Collected while the rooms still exist; they are cleared further down.
        for (auto& [name, room] : s.rooms) names.push_back(name);
        s.registry->RemoveAll(names);
        s.registry.reset();
        s.remote.clear();
    }
    s.peers.clear();
    s.rooms.clear();
    s.Log(LogLevel::Info, "[Server] Stopped");
}

uint16_t RoomServer::port() const { return impl_->port; }

// Partly counted on the spot from the live maps, without a lock, so it belongs on the thread that
// runs Service.
RoomServerStats RoomServer::stats() const {
    RoomServerStats st = impl_->counters;
    st.peers = impl_->peers.size();
    st.players = 0;
    for (auto& [e, p] : impl_->peers)
        if (p->hello) ++st.players;
    st.rooms = impl_->rooms.size();
    st.remoteRooms = impl_->remote.size();
    st.busyRounds = impl_->roundTimes.total();
    st.busyP50Ms = impl_->roundTimes.Percentile(0.50);
    st.busyP99Ms = impl_->roundTimes.Percentile(0.99);
    return st;
}

// Moves timeouts, rate limits, heartbeats and token expiry together; the measured round times are
// unaffected.
void RoomServer::AdvanceClock(double seconds) { impl_->clockOffset += seconds; }

// Runs a packet through the same path as a received one, without a socket. Numbers wrap to eight
// peers, so 9 is the same peer as 1; each is created on first use and keeps its state between
// calls.
void RoomServer::FeedForFuzzing(int peer, const uint8_t* data, std::size_t size, bool stream) {
    Impl& s = *impl_;
    // Stand-in keys for peers without a connection; never dereferenced.
    auto* key = reinterpret_cast<ENetPeer*>(static_cast<uintptr_t>(0x1000 + (peer & 7) * 0x100));
    auto it = s.peers.find(key);
    Peer& p = it != s.peers.end() ? *it->second : s.OnConnect(nullptr, key);
    ENetPacket packet{};
    // ENet's struct wants a non-const pointer. The packet lives on the stack and is not handed to
    // ENet, so nothing frees the caller's data.
    packet.data = const_cast<uint8_t*>(data);
    packet.dataLength = size;
    s.OnPacket(p, packet, stream ? kChannelStream : kChannelReliable);
    s.FlushLobby();
}

// ---------------------------------------------------------------------------------------------
// RoomServerThread

struct RoomServerThread::State {
    RoomServer server;
    std::thread thread;
    std::atomic<bool> stop{false};
    mutable std::mutex statsMutex;
    RoomServerStats stats;
    explicit State(RoomServerOptions o) : server(std::move(o)) {}
};

RoomServerThread::RoomServerThread(RoomServerOptions options) : state_(std::make_unique<State>(std::move(options))) {}

RoomServerThread::~RoomServerThread() { Stop(); }

// Binds on the caller's thread, so a failure is returned directly and no thread is started for it.
bool RoomServerThread::Start(std::string& error) {
    if (!state_->server.Start(error)) return false;
    port_ = state_->server.port();
    state_->thread = std::thread([s = state_.get()] {
        while (!s->stop.load()) {
            // The short wait bounds how long a stop request goes unnoticed when the network is
            // quiet.
            s->server.Service(2);
            // Taken after Service has returned, so a reader never waits for network or Redis work.
            std::lock_guard lock(s->statsMutex);
            s->stats = s->server.stats();
        }
        // Shut down on the thread that used the host, since ENet hosts are not meant to be shared
        // between threads.
        s->server.Stop();
    });
    return true;
}

void RoomServerThread::Stop() {
    // Covers a thread that never started and one already joined, so the destructor may call this
    // again.
    if (!state_ || !state_->thread.joinable()) return;
    state_->stop = true;
    state_->thread.join();
}

// Returns the copy made after the last completed round.
RoomServerStats RoomServerThread::stats() const {
    std::lock_guard lock(state_->statsMutex);
    return state_->stats;
}

}  // namespace kv::server
