// The room server with real clients on loopback: passwords, the master's rights, owners' rights,
// buffered replay, leavers, bounds and floods.
#include "protocol/Wire.h"
#include "tests/support/RoomPlayers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv::test {
namespace {

using RoomServerTest = RoomServerFixture;

TEST_F(RoomServerTest, TheServerChecksThePasswordAndTheLobbyOnlyKnowsTheRoomIsProtected) {
    auto& host = Connect("Host");
    auto& watcher = Connect("Watcher");
    RoomOptions options;
    options.password = "abc123";
    CreateAndJoin(host, "Protected", options);
    // Has to hold before the next line: operator[] on the map would otherwise insert an empty
    // entry, and the checks would look at that instead of a listed room.
    ASSERT_TRUE(Pump([&] { return watcher.rooms.count("Protected") > 0; }));
    const RoomInfo& listed = watcher.rooms["Protected"];
    EXPECT_TRUE(listed.isProtected);
    EXPECT_TRUE(listed.customProperties.empty()) << "the lobby must not carry the password";

    // The wrong ones are empty, one character short, in another case and one character long, so
    // only an exact match of the whole password may pass.
    struct Case {
        const char* typed;
        bool admitted;
    } cases[] = {{"", false}, {"abc12", false}, {"ABC123", false}, {"abc1234", false}, {"abc123", true}};
    int machine = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each from a machine of its own: wrong tries slow down the address they come from.
        auto& joiner = Connect("Joiner " + std::to_string(machine), "127.0.0." + std::to_string(machine));
        ++machine;
        Join(joiner, "Protected", c.typed);
        EXPECT_EQ(joiner.inRoom, c.admitted);
        if (!c.admitted) {
            // An empty password gets the same answer as a wrong one; a joiner is not told that it
            // left something out.
            EXPECT_EQ(joiner.lastError, RoomError::WrongPassword);
        }
    }
    EXPECT_TRUE(host.room.isProtected);
    // The members' copy of the room has no password in it either, not even that of the host who
    // set it.
    EXPECT_TRUE(host.room.customProperties.empty());
}

TEST_F(RoomServerTest, OnlyTheMasterClientKicks) {
    auto& master = Connect("Master");
    auto& a = Connect("A");
    auto& b = Connect("B");
    CreateAndJoin(master, "Kicking");
    Join(a, "Kicking");
    Join(b, "Kicking");
    // Every member must be known before the first kick, otherwise the later count of two could be
    // reached by a list that was never complete.
    ASSERT_TRUE(Pump([&] { return master.room.players.size() == 3; }));

    a.client->Kick(b.localActor);
    // The test expects nothing to happen here, so there is no condition to wait for; it lets the
    // server read the kick and then checks that B is still in the room.
    Settle();
    EXPECT_TRUE(b.inRoom) << "a kick from a player who is not the master must be refused";
    EXPECT_TRUE(ServerLogged("only the master client may kick"));
    EXPECT_TRUE(b.kicks.empty()) << "a refused kick tells the player nothing";

    master.client->Kick(b.localActor);
    ASSERT_TRUE(Pump([&] { return !b.inRoom; }));
    EXPECT_TRUE(Pump([&] { return a.room.players.size() == 2 && master.room.players.size() == 2; }));
    EXPECT_TRUE(b.connected) << "a kicked player leaves the room, not the server";
    // Exactly one notice also covers the earlier refused kick: had that one reached B late, there
    // would be two.
    ASSERT_EQ(b.kicks.size(), 1u) << "the kicked player is told, once";
    EXPECT_EQ(b.kicks[0].room, "Kicking");
    EXPECT_EQ(b.kicks[0].by, "Master");
    EXPECT_TRUE(a.kicks.empty() && master.kicks.empty()) << "only the kicked player is told";

    // Leaving on one's own is no kick.
    a.client->LeaveRoom();
    ASSERT_TRUE(Pump([&] { return !a.inRoom; }));
    EXPECT_TRUE(a.kicks.empty());
}

TEST_F(RoomServerTest, OnlyTheOwnerStreamsOrCallsThroughItsObjectAndTheSenderIsStamped) {
    auto& owner = Connect("Owner");
    auto& other = Connect("Other");
    CreateAndJoin(owner, "Owners");
    Join(other, "Owners");
    // A player's views start at its actor number times kViewsPerActor. The truck is created with
    // two views, so it covers ownerView and ownerView + 1, and the second forged case aims at the
    // latter.
    int ownerView = owner.localActor * wire::kViewsPerActor + 1;
    owner.client->Instantiate(ownerView, "Truck00", Vector3::zero, Quaternion::identity, 0, 2);
    ASSERT_TRUE(Pump([&] { return other.objects.count(ownerView) > 0; }));
    EXPECT_EQ(other.objects[ownerView].owner, owner.localActor);

    // Each entry holds its forged message as a lambda that runs only in the loop, so the checks
    // after it belong to that message alone. The view at ownerView + 10 is not part of the truck
    // but still lies in the owner's range, which shows that the range is guarded and not just
    // existing objects.
    struct Case {
        const char* what;
        std::function<void()> send;
    } forged[] = {
        {"a stream for the owner's truck", [&] { other.client->Stream(ownerView, Bytes(40, 7)); }},
        {"a stream for the truck's second view", [&] { other.client->Stream(ownerView + 1, Bytes(40, 7)); }},
        {"a call on the owner's truck", [&] { other.client->Rpc(ownerView, "RPC_Lampu", RpcTarget::AllBuffered, 0, {}); }},
        {"an object in the owner's view range",
         [&] { other.client->Instantiate(ownerView + 10, "Truck00", Vector3::zero, Quaternion::identity, 0, 1); }},
        {"a destroy of the owner's truck", [&] { other.client->Destroy(ownerView); }},
        {"a stream for a scene view from a player who is not the master", [&] { other.client->Stream(5, Bytes(4, 1)); }},
    };
    for (const auto& c : forged) {
        SCOPED_TRACE(c.what);
        c.send();
        Settle(60);
        // The counters are never reset, so they have to stay at zero through all six cases. The
        // owner's own truck is not among its recorded objects, so an entry there could only come
        // from the other player.
        EXPECT_EQ(owner.streams, 0);
        EXPECT_TRUE(owner.calls.empty());
        EXPECT_EQ(owner.objects.size(), 0u);
        // Shows that the forged destroy was not carried out: the truck is still there for the
        // player who sent it.
        EXPECT_EQ(other.objects.count(ownerView), 1u);
    }
    EXPECT_TRUE(other.connected) << "a handful of faults does not cost the connection";

    // The real owner's stream and calls flow, stamped with the owner's number; scene views take
    // calls from anyone.
    owner.client->Stream(ownerView, Bytes(40, 9));
    // View 7 lies below the players' ranges, so it is a scene view and needs no owner.
    other.client->Rpc(7, "sendChatMaster", RpcTarget::MasterClient, 0, {false, std::string("halo"), std::string("Other")});
    ASSERT_TRUE(Pump([&] { return other.streams > 0 && !owner.calls.empty(); }));
    // Neither Stream nor Rpc takes a sender number, so the one that arrives was put there by the
    // server from the connection the message came in on.
    EXPECT_EQ(other.lastStreamSender, owner.localActor);
    EXPECT_EQ(other.lastStreamView, ownerView);
    EXPECT_EQ(owner.calls[0].sender, other.localActor);
    EXPECT_EQ(owner.calls[0].viewID, 7);
}

TEST_F(RoomServerTest, ALateJoinerGetsObjectsAndBufferedCallsInSendingOrderAndNothingOfALeaver) {
    auto& a = Connect("A");
    auto& b = Connect("B");
    CreateAndJoin(a, "Replay");
    Join(b, "Replay");
    int viewA = a.localActor * wire::kViewsPerActor + 1;
    int viewB = b.localActor * wire::kViewsPerActor + 1;
    a.client->Instantiate(viewA, "Truck00", Vector3::zero, Quaternion::identity, 0, 1);
    b.client->Instantiate(viewB, "Truck01", Vector3::zero, Quaternion::identity, 0, 1);
    ASSERT_TRUE(Pump([&] { return a.objects.count(viewB) && b.objects.count(viewA); }));
    // RPC_Lampu is in there twice on purpose: equal calls must be kept and replayed one by one,
    // not folded into the latest.
    const char* sequence[] = {"RPC_Lampu", "RPC_Lampu", "RPC_Hazard", "RPC_SignalLeft"};
    for (const char* name : sequence) a.client->Rpc(viewA, name, RpcTarget::AllBuffered, 0, {});
    a.client->Rpc(viewA, "RPC_Bel", RpcTarget::Others, 0, {});  // not buffered
    // The server's order is the order calls reach it: B answers once it has seen A's.
    ASSERT_TRUE(Pump([&] { return b.calls.size() == 5; }));
    b.client->Rpc(viewB, "RPC_Sirene", RpcTarget::OthersBuffered, 0, {int32_t{2}});
    // A has one call, B's RPC_Sirene: its own AllBuffered calls are not recorded on its side. B
    // stays at five because OthersBuffered leaves out the sender.
    ASSERT_TRUE(Pump([&] { return a.calls.size() == 1 && b.calls.size() == 5; }));

    auto& late = Connect("Late");
    Join(late, "Replay");
    // Seven events are two objects, four buffered calls of A and one of B. RPC_Bel was sent
    // unbuffered and must be missing from the list.
    ASSERT_TRUE(Pump([&] { return late.events.size() >= 7; }));
    std::vector<std::string> expected = {"instantiate " + std::to_string(viewA), "instantiate " + std::to_string(viewB),
                                         "RPC_Lampu", "RPC_Lampu", "RPC_Hazard", "RPC_SignalLeft", "RPC_Sirene"};
    EXPECT_EQ(late.events, expected);
    ASSERT_EQ(late.calls.size(), 5u);
    ASSERT_EQ(late.calls[4].name, "RPC_Sirene");
    EXPECT_EQ(late.calls[4].sender, b.localActor);
    // std::get throws if the argument holds another type, so this also checks that a replayed
    // argument comes back as an int32_t.
    EXPECT_EQ(std::get<int32_t>(late.calls[4].args[0]), 2);

    // B leaves: its truck and its buffered call are gone for everybody, and for the next joiner.
    b.client->LeaveRoom();
    ASSERT_TRUE(Pump([&] { return !b.inRoom && a.left.size() == 1 && late.left.size() == 1; }));
    EXPECT_EQ(a.left[0], b.localActor);
    auto& later = Connect("Later");
    Join(later, "Replay");
    ASSERT_TRUE(Pump([&] { return later.events.size() >= 5; }));
    // The wait above ends at the fifth event. These extra polls give a leftover of B time to
    // arrive, so that it would show up in the comparison instead of coming too late to be seen.
    Settle(50);
    std::vector<std::string> withoutB = {"instantiate " + std::to_string(viewA), "RPC_Lampu", "RPC_Lampu", "RPC_Hazard",
                                         "RPC_SignalLeft"};
    EXPECT_EQ(later.events, withoutB);
}

TEST_F(RoomServerTest, TheMasterMovesToTheLongestPresentPlayerWhenTheMasterLeaves) {
    auto& a = Connect("A");
    auto& b = Connect("B");
    auto& c = Connect("C");
    CreateAndJoin(a, "Masters");
    Join(b, "Masters");
    Join(c, "Masters");
    ASSERT_TRUE(Pump([&] { return c.room.players.size() == 3; }));
    EXPECT_EQ(c.room.masterClientId, a.localActor);
    a.client->LeaveRoom();
    // Both remaining players must agree on the new master, and B has to learn it about itself.
    ASSERT_TRUE(Pump([&] { return b.room.masterClientId == b.localActor && c.room.masterClientId == b.localActor; }));
    // The new master's rights follow: it may kick now.
    b.client->Kick(c.localActor);
    // The kick tests the server's own idea of who is master; the id in the clients' room data
    // alone would not prove that the right moved too.
    EXPECT_TRUE(Pump([&] { return !c.inRoom; }));
}

TEST_F(RoomServerTest, ASilentlyDroppedMasterIsReplacedWithinThreeSeconds) {
    auto& a = Connect("A");
    auto& b = Connect("B");
    CreateAndJoin(a, "Silent");
    Join(b, "Silent");
    ASSERT_TRUE(Pump([&] { return b.room.players.size() == 2; }));
    // The master's machine vanishes: no goodbye reaches the server.
    a.client->Vanish();
    // 4,000 polls of at least 1 ms each: the server's 2.5 s peer timeout must have fired by then.
    EXPECT_TRUE(Pump([&] { return b.room.masterClientId == b.localActor; }, 4000));
    // The vanished player is also gone from the member list; it does not stay behind as a ghost
    // after losing the master's role.
    EXPECT_EQ(b.room.players.size(), 1u);
}

TEST_F(RoomServerTest, CapacityAndClosedRoomsRefuseJoiners) {
    auto& host = Connect("Host");
    RoomOptions options;
    // The host counts towards the three, so P2 and P3 fill the room and P4 is the first one too
    // many.
    options.maxPlayers = 3;
    CreateAndJoin(host, "Small", options);
    auto& p2 = Connect("P2");
    auto& p3 = Connect("P3");
    auto& p4 = Connect("P4");
    Join(p2, "Small");
    Join(p3, "Small");
    Join(p4, "Small");
    EXPECT_TRUE(p2.inRoom && p3.inRoom);
    EXPECT_FALSE(p4.inRoom);
    EXPECT_EQ(p4.lastError, RoomError::GameFull);

    // Frees a seat before the room is closed. With two of three places taken, the next refusal of
    // P4 can only come from the closed flag and not from a full room.
    p3.client->LeaveRoom();
    ASSERT_TRUE(Pump([&] { return host.room.players.size() == 2; }));
    p2.client->SetRoomFlags(false, false);  // not the master: ignored
    host.client->SetRoomFlags(false, true);
    ASSERT_TRUE(Pump([&] { return !p2.room.isOpen; }));
    Join(p4, "Small");
    EXPECT_FALSE(p4.inRoom);
    EXPECT_EQ(p4.lastError, RoomError::GameClosed);
    Join(p4, "Nowhere");
    // An unknown room has an error of its own, so a joiner can tell it from one that is full or
    // closed.
    EXPECT_EQ(p4.lastError, RoomError::GameDoesNotExist);
}

TEST_F(RoomServerTest, MessagesOverABoundAreDropped) {
    auto& a = Connect("A");
    auto& b = Connect("B");
    CreateAndJoin(a, "Bounds");
    Join(b, "Bounds");
    int view = a.localActor * wire::kViewsPerActor + 1;
    a.client->Instantiate(view, "Truck00", Vector3::zero, Quaternion::identity, 0, 1);
    ASSERT_TRUE(Pump([&] { return b.objects.count(view) > 0; }));
    // The string, argument-count and name cases sit just past their bounds: 513 bytes against 512,
    // 17 arguments, 49 bytes against 48. A bound raised by only one would already make such a case
    // fail.
    struct Case {
        const char* what;
        NetArgs args;
        std::string name;
    } cases[] = {
        {"a string argument over 512 bytes", {std::string(513, 'x')}, "SendMsg"},
        {"seventeen arguments", NetArgs(17, int32_t{1}), "RPC_Many"},
        {"a name over 48 bytes", {}, std::string(49, 'n')},
        {"an empty name", {}, ""},
        {"a packet over 1,372 bytes", {Bytes(1400, 1)}, "RPC_SendMessage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Picks the case by the third character of its description: only "a packet over..." has a
        // p there, while the others have s, v, n and a space. Rewording a description can
        // therefore change which way its message is sent.
        if (c.what[2] == 'p') {
            // The client itself refuses to send it; the raw bytes reach the server and are refused there.
            wire::RpcT m;
            m.view_id = view;
            m.name = c.name;
            m.target = wire::Target::All;
            for (auto& v : c.args) m.args.push_back(wire::ToWire(v));
            a.client->SendRaw(wire::Encode(std::move(m)));
        } else {
            a.client->Rpc(view, c.name, RpcTarget::All, 0, c.args);
        }
        Settle(60);
        // Also grows over the whole loop: one call getting through in any case makes this fail
        // from then on.
        EXPECT_TRUE(b.calls.empty());
    }
    // Exactly 512 bytes is still allowed. That this call arrives, and as the only one, shows too
    // that the five refusals cost the sender neither its connection nor its right to the view.
    a.client->Rpc(view, "SendMsg", RpcTarget::All, 0, {std::string(512, 'x')});
    EXPECT_TRUE(Pump([&] { return b.calls.size() == 1; }));
}

TEST_F(RoomServerTest, AJunkFloodCostsTheSenderItsConnectionAndRealStreamsKeepFlowing) {
    auto& a = Connect("A");
    auto& b = Connect("B");
    CreateAndJoin(a, "Flood");
    Join(b, "Flood");
    int view = a.localActor * wire::kViewsPerActor + 1;
    a.client->Instantiate(view, "Truck00", Vector3::zero, Quaternion::identity, 0, 1);
    ASSERT_TRUE(Pump([&] { return b.objects.count(view) > 0; }));

    // Junk from connected peers (after and before their hello), and connection attempts that
    // never say hello.
    auto& junk = Connect("Junk");
    auto& rude = AddPlayer("Rude");
    ASSERT_TRUE(Pump([&] { return rude.connected; }));
    for (int i = 0; i < 8; ++i) AddPlayer("Silent " + std::to_string(i));
    // A fixed seed makes every run send the same junk, so a failure can be repeated. The generator
    // relies on uint32_t wrapping around at 2^32.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    int before = b.streams;
    for (int round = 0; round < 200; ++round) {
        // The remainder plus one gives a length from 1 to 300, so a message is never empty.
        Bytes bytes(next() % 300 + 1);
        for (auto& x : bytes) x = static_cast<uint8_t>(next());
        junk.client->SendRaw(bytes);
        rude.client->SendRaw(bytes, true);
        // Rounds 0, 10 and so on up to 190 make 20 real streams among the junk. The check further
        // down asks for ten of them, so some may be lost on the way without failing the test.
        if (round % 10 == 0) a.client->Stream(view, Bytes(40, static_cast<uint8_t>(round)));
        for (auto& p : players) p->client->Poll();
    }
    ASSERT_TRUE(Pump([&] { return junk.disconnected && rude.disconnected; }));
    EXPECT_EQ(junk.cause, DisconnectCause::DisconnectByServer);
    EXPECT_TRUE(Pump([&] { return b.streams >= before + 10; }));
    // The limit falls on the connections that misbehave: A and B share the server with the junk
    // and must keep both their connection and their room.
    EXPECT_TRUE(a.connected && b.connected);
    EXPECT_TRUE(a.inRoom && b.inRoom);
    EXPECT_GE(server->stats().disconnectedForFaults, 2u);
}

TEST(RoomServerLog, AJunkFloodGetsAFewLinesASecondAndACountOfTheRest) {
    std::vector<std::string> lines;
    server::RoomServerOptions options;
    // The callback writes to lines through a reference, so lines is declared before the server and
    // outlives it, including whatever is logged while it stops.
    options.log = [&](server::ServerLogLevel, const std::string& text) { lines.push_back(text); };
    server::RoomServer srv(options);
    auto count = [&](const char* what) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; });
    };
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Eight peers, ten faulty messages each: the most a peer may send before it is cut off.
    for (int i = 0; i < 80; ++i) srv.FeedForFuzzing(i % 8, junk, sizeof junk, false);
    EXPECT_EQ(srv.stats().dropped, 80u) << "every message is still counted";
    // The cap on log lines is shared by all peers: 20 of the 80 messages get a line of their own,
    // and the other 60 appear as the number in the closing summary.
    EXPECT_EQ(count("Dropped a message"), 20);
    srv.Stop();
    EXPECT_EQ(count("Dropped 60 more messages in the last second without a line each"), 1) << "said on shutdown";
}

}  // namespace
}  // namespace kv::test
