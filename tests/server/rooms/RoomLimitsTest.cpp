// The room server against one hostile machine, with real clients on loopback: idle connections
// that never say hello, password guessing, a flood of buffered calls, too many objects and call
// text that is no text. Other machines are stood for by other 127.0.0.x addresses.
#include "protocol/Wire.h"
#include "server/accounts/SessionToken.h"
#include "tests/support/RoomPlayers.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

namespace kv::test {
namespace {

// One secret serves both sides: the server checks tickets against it and the tests sign theirs
// with it, so a ticket made here is accepted without an account service.
const char* const kLimitsSecret = "limits-test-secret-0123456789abcdef";

// A secret together with allowGuests lets one server take both kinds of player these tests mix:
// holders of a signed ticket, and guests who bring nothing but a name.
server::RoomServerOptions RoomLimitOptions() {
    server::RoomServerOptions o;
    o.accountSecret = kLimitsSecret;
    o.allowGuests = true;
    return o;
}

class RoomLimitsTest : public RoomServerFixture {
protected:
    RoomLimitsTest() : RoomServerFixture(RoomLimitOptions()) {}
};

// A machine that opens connections and never says hello.
struct HelloLessMachine {
    ENetHost* host = nullptr;
    // Binds to the given loopback address so the server sees a separate machine; the local port
    // stays 0, which lets the system pick one. enet_host_connect only queues an attempt, so
    // nothing is opened until Service runs. If the host cannot be created it stays null, and the
    // loops here and in Service then do nothing.
    HelloLessMachine(const char* address, std::size_t connections, uint16_t port) {
        ENetAddress local{};
        enet_address_set_host_ip(&local, address);
        host = enet_host_create(&local, connections, wire::kEnetChannels, 0, 0);
        ENetAddress server{};
        enet_address_set_host_ip(&server, "127.0.0.1");
        server.port = port;
        for (std::size_t i = 0; host && i < connections; ++i) enet_host_connect(host, &server, wire::kEnetChannels, 0);
    }
    // Destroying the host sends the server no goodbye. The struct owns the raw pointer, so the
    // test keeps each machine behind a unique_ptr: growing the vector moves pointers and never
    // copies a host that would then be destroyed twice.
    ~HelloLessMachine() {
        if (host) enet_host_destroy(host);
    }
    /// Connections the server holds open.
    std::size_t Service() {
        ENetEvent e;
        // A timeout of 0 drains what has arrived without blocking, so many machines can be served
        // in turn. A received packet belongs to the receiver and has to be destroyed here.
        while (host && enet_host_service(host, &e, 0) > 0)
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        std::size_t open = 0;
        // Each comparison adds 0 or 1. Only finished handshakes count; a peer that is still
        // connecting, or was turned away, adds nothing.
        for (std::size_t i = 0; host && i < host->peerCount; ++i) open += host->peers[i].state == ENET_PEER_STATE_CONNECTED;
        return open;
    }
};

TEST_F(RoomLimitsTest, ATicketHolderIsAdmittedWhile512IdleConnectionsWait) {
    struct Case {
        const char* what;
        int machines;  // 512 connections spread over this many addresses
    } cases[] = {{"one machine", 1}, {"sixteen machines", 16}};
    int player = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<HelloLessMachine>> idle;
        for (int m = 0; m < c.machines; ++m)
            idle.push_back(std::make_unique<HelloLessMachine>(("127.0.1." + std::to_string(m + 1)).c_str(), 512 / c.machines,
                                                         server->port()));
        // Let every connection attempt reach the server and be answered.
        Pump([&] {
            for (auto& m : idle) m->Service();
            // Returning false means the condition is never met, so Pump uses up its whole
            // allowance of 300 polls instead of stopping at the first success.
            return false;
        }, 300);
        std::size_t open = 0;
        for (auto& m : idle) open += m->Service();
        // Which bound is the tighter depends on the case. One machine may hold 1 * 4 = 4
        // connections, well under 32; sixteen machines could hold 16 * 4 = 64 by the address rule,
        // so there the pool of 32 decides.
        EXPECT_LE(open, 32u) << "idle connections may hold only the small pool";
        EXPECT_LE(open, static_cast<std::size_t>(c.machines) * 4u) << "and a few per address";

        std::string name = "Pengemudi" + std::to_string(++player);
        std::string ticket = server::SignSessionToken(kLimitsSecret, {"A11A8242A972E442", name, server::UnixNow() + 3600});
        // The address lies outside 127.0.1.x, so the player shares no per-address allowance with
        // the idle machines. The nick differs from the ticket's name on purpose: the last check
        // then shows that the ticket was read.
        auto& p = AddPlayer("whatever", ticket, "127.0.0.200");
        EXPECT_TRUE(Pump([&] {
            for (auto& m : idle) m->Service();  // the idle ones keep trying to hold on
            return p.connected;
        })) << "the ticket holder must get in";
        EXPECT_EQ(p.givenName, name);
    }
}

TEST_F(RoomLimitsTest, PasswordGuessingFromOneAddressSlowsToAFewTriesAMinute) {
    auto& host = Connect("Host", "127.0.0.2");
    RoomOptions options;
    options.password = "rahsia";
    CreateAndJoin(host, "Terkunci", options);

    auto& guesser = Connect("Guesser", "127.0.0.3");
    int checked = 0, checkedInSecondMinute = 0;
    // Each round is one try and one second of server time, 120 in all. The guesses run from tebak0
    // to tebak9 and repeat, and none is the real password.
    for (int second = 0; second < 120; ++second) {
        Join(guesser, "Terkunci", "tebak" + std::to_string(second % 10));
        ASSERT_FALSE(guesser.inRoom);
        // Only this answer means the server compared the password. A try made during the delay
        // fails with another text and is not counted, so the counter measures how many guesses
        // were really tested.
        if (guesser.lastFailure == "wrong password") {
            ++checked;
            if (second >= 60) ++checkedInSecondMinute;
        }
        // Moves the server's clock by hand, so two minutes of delays pass without the test waiting
        // for them.
        server->AdvanceClock(1.0);
    }
    EXPECT_LE(checked, 8) << "three free tries, then a delay that doubles";
    EXPECT_LE(checkedInSecondMinute, 2);
    EXPECT_TRUE(guesser.connected) << "waiting answers are no faults";

    // A fresh connection from the same address waits as well, even with the right password...
    auto& again = Connect("Guesser again", "127.0.0.3");
    // The delay belongs to the address, not to the connection or the guess. Refusing even the
    // right password while it runs keeps the answer from telling a guesser that this try would
    // have worked.
    Join(again, "Terkunci", "rahsia");
    EXPECT_FALSE(again.inRoom);
    EXPECT_NE(again.lastFailure.find("wait"), std::string::npos) << again.lastFailure;
    // ...while the right password from another address never waits on it.
    auto& friendly = Connect("Friend", "127.0.0.4");
    Join(friendly, "Terkunci", "rahsia");
    EXPECT_TRUE(friendly.inRoom);
}

TEST_F(RoomLimitsTest, AGuestCannotTakeTheNameOfAPlayerInTheRoomAndIsMarked) {
    std::string ticket = server::SignSessionToken(kLimitsSecret, {"A11A8242A972E442", "Budiman", server::UnixNow() + 3600});
    auto& owner = AddPlayer("x", ticket);
    ASSERT_TRUE(Pump([&] { return owner.connected; }));
    owner.client->JoinLobby();
    ASSERT_TRUE(Pump([&] { return owner.inLobby; }));
    CreateAndJoin(owner, "Warung");

    auto& impostor = Connect("Budiman");
    Join(impostor, "Warung");
    EXPECT_FALSE(impostor.inRoom);
    // The guest passed the hello, as nobody is refused there for another player's name; the clash
    // is found only when it joins the room where that name is taken.
    EXPECT_EQ(impostor.lastError, RoomError::InvalidName);

    auto& guest = Connect("Tamu");
    Join(guest, "Warung");
    ASSERT_TRUE(guest.inRoom);
    // Waits until the owner's list holds both players; with a shorter list the loop below would
    // pass without ever looking at the guest.
    ASSERT_TRUE(Pump([&] { return owner.room.players.size() == 2; }));
    for (const Player& p : owner.room.players) {
        SCOPED_TRACE(p.nickName);
        // The mark is the presence of the key, whatever its value, so a Guest property set to
        // false would still read as marked.
        bool marked = p.customProperties.count("Guest") > 0;
        EXPECT_EQ(marked, p.nickName == "Tamu");
    }
    // Nobody marks or unmarks themselves.
    owner.client->SetPlayerProperties({{"Guest", NetValue{true}}});
    guest.client->SetPlayerProperties({{"Guest", NetValue{false}}});
    // A refused change gives the clients nothing to wait for, so the test allows some polls for
    // the server to read both calls before it looks at the log.
    Settle();
    EXPECT_TRUE(ServerLogged("is the server's to set"));
}

// Nobody vouches for a guest's name, so it passes the display-name rules at the hello, and a
// name that looks like a room member's is that member's.
TEST_F(RoomLimitsTest, GuestNamesPassTheNameRulesAndLookAlikesOfAMemberAreRefused) {
    // Some literals are split in two because a hex escape in C++ takes every hex digit that
    // follows: "\x8d" directly before "di" would be read as one longer escape. Keep the split when
    // the next letter is a to f, in either case.
    struct Refused {
        const char* why;
        std::string nick;
    } refusedAtHello[] = {
        {"no name", ""},
        {"a zero-width space", "Budi\xe2\x80\x8bSantoso"},
        {"a zero-width joiner", "Bu\xe2\x80\x8d" "di Santoso"},
        {"a right-to-left mark", "Budi Santoso\xe2\x80\x8f"},
        {"a right-to-left override", "\xe2\x80\xae" "Budi Santoso"},
        {"a combining overlay", "Budi Santo\xcc\xb6so"},
        {"a doubled space", "Budi  Santoso"},
        {"a space at the end", "Budi Santoso "},
        {"markup", "<color=red>Budi"},
        {"full-width markup", "\xef\xbc\x9c" "b\xef\xbc\x9e" "Budi"},
        {"a word split by a soft hyphen", "SiANJ\xc2\xad" "INGjalan"},
        {"a word with a Cyrillic A", "Si\xd0\x90NJINGjalan"},
        {"a word with digits for letters", "S1ANJ1NGjalan"},
        {"a word in full-width letters", "\xef\xbd\x86\xef\xbd\x95\xef\xbd\x83\xef\xbd\x8b" "er"},
    };
    for (const auto& c : refusedAtHello) {
        SCOPED_TRACE(c.why);
        auto& p = AddPlayer(c.nick);
        ASSERT_TRUE(Pump([&] { return p.connected || p.disconnected; }));
        EXPECT_FALSE(p.connected);
        EXPECT_TRUE(Pump([&] { return p.disconnected; }));
    }
    // The log tells the reasons apart, which the disconnect alone does not: forbidden characters,
    // a forbidden word and a missing name each have to show up at least once.
    EXPECT_TRUE(ServerLogged("refused: guest name: The display name has characters that are not allowed"));
    EXPECT_TRUE(ServerLogged("refused: guest name: The display name contains a word that is not allowed"));
    EXPECT_TRUE(ServerLogged("refused: a guest needs a name"));

    std::string ticket = server::SignSessionToken(kLimitsSecret, {"A11A8242A972E442", "Budi Santoso", server::UnixNow() + 3600});
    auto& owner = AddPlayer("x", ticket);
    ASSERT_TRUE(Pump([&] { return owner.connected; }));
    owner.client->JoinLobby();
    ASSERT_TRUE(Pump([&] { return owner.inLobby; }));
    CreateAndJoin(owner, "Warung");
    auto& fahrer = Connect("\xc3\xbc" "ber fahrer");  // a guest the others must not copy either
    Join(fahrer, "Warung");
    ASSERT_TRUE(fahrer.inRoom);

    // Each of these differs in its bytes from "Budi Santoso" or from the guest's name but reads
    // the same once case, width and similar letters of other scripts are evened out. A plain
    // string comparison would let them all in.
    struct LookAlike {
        const char* why;
        std::string nick;
    } lookAlikes[] = {
        {"another case", "BUDI SANTOSO"},
        {"a Cyrillic o", "Budi Sant\xd0\xbeso"},
        {"a Greek capital beta", "\xce\x92udi Santoso"},
        {"a non-breaking space", "Budi\xc2\xa0Santoso"},
        {"full-width letters", "\xef\xbc\xa2\xef\xbd\x95\xef\xbd\x84\xef\xbd\x89 Santoso"},
        {"a precomposed accent in capitals", "\xc3\x9c" "BER Fahrer"},
        {"a Cyrillic small ve", "\xc3\xbc\xd0\xb2" "er fahrer"},
        {"a Cyrillic capital i", "BUD\xd0\x86 SANTOSO"},
    };
    for (const auto& c : lookAlikes) {
        SCOPED_TRACE(c.why);
        // Connect succeeds for these, unlike the names above: each is acceptable by itself and is
        // refused only in a room where a member already has its look-alike.
        auto& p = Connect(c.nick);
        Join(p, "Warung");
        EXPECT_FALSE(p.inRoom);
        EXPECT_EQ(p.lastError, RoomError::InvalidName);
    }
    // Short names borrow nobody's; other scripts are names like any.
    for (const char* fine : {"Tamu", "\xd0\x92\xd0\xbe\xd0\xb4\xd0\xb8\xd1\x82\xd0\xb5\xd0\xbb\xd1\x8c"}) {
        SCOPED_TRACE(fine);
        auto& p = Connect(fine);
        Join(p, "Warung");
        EXPECT_TRUE(p.inRoom);
    }
    // The four are the owner, the guest with the umlaut and the two names just admitted, so none
    // of the eight look-alikes got in.
    EXPECT_TRUE(Pump([&] { return owner.room.players.size() == 4; })) << owner.room.players.size();
}

// The flood needs a rate a real client never reaches, and budgets small enough to fill.
server::RoomServerOptions RoomFloodOptions() {
    server::RoomServerOptions o;
    // Far above what the tests send, so the rate limit never steps in and a refusal comes from the
    // limit under test.
    o.messageRate = o.messageBurst = 1e6;
    o.faultLimit = 1000000;  // refusals here are the point, not a reason to drop the sender
    o.maxBufferedBytesPerPlayer = 64 * 1024;
    // Three players at 64 KiB each could hold 192 KiB, so the room's 160 KiB runs out while the
    // third is sending. The server-wide 1 MiB stays out of reach of a single room.
    o.maxBufferedBytesPerRoom = 160 * 1024;
    o.maxBufferedBytesTotal = 1024 * 1024;
    return o;
}

class RoomFloodTest : public RoomServerFixture {
protected:
    RoomFloodTest() : RoomServerFixture(RoomFloodOptions()) {}
};

TEST_F(RoomFloodTest, BufferedCallsStayWithinTheirBudgetsAndGoWithTheRoom) {
    std::size_t start = server->stats().bufferedBytes;
    std::vector<RecordingPlayer*> flooders;
    for (int i = 0; i < 3; ++i) flooders.push_back(&Connect("Banjir" + std::to_string(i)));
    CreateAndJoin(*flooders[0], "Banjir");
    for (int i = 1; i < 3; ++i) Join(*flooders[i], "Banjir");
    std::string text(500, 'x');
    auto flood = [&](RecordingPlayer& f) {
        // 200 calls of 500 bytes carry 100,000 bytes of text, more than the 65,536 one player may
        // buffer, so each sender overruns its own budget without help from the others.
        for (int n = 0; n < 200; ++n) f.client->Rpc(1, "RPC_Sirene", RpcTarget::OthersBuffered, 0, {NetValue{text}});
        Settle(300);
    };
    flood(*flooders[0]);
    std::size_t one = server->stats().bufferedBytes;
    EXPECT_GT(one, 60u * 1024) << "calls within the budget are kept";
    EXPECT_LE(one, 64u * 1024) << "one player's budget";
    flood(*flooders[1]);
    flood(*flooders[2]);
    auto st = server->stats();
    EXPECT_GT(st.bufferedBytes, 150u * 1024);
    EXPECT_LE(st.bufferedBytes, 160u * 1024) << "the room's budget";
    // 600 calls were sent. More than 300 dropped leaves fewer than 300 kept, yet these fill over
    // 150 KiB, so a kept call is charged for more than its 500 bytes of text.
    EXPECT_GT(st.dropped, 300u) << "the rest were refused";

    for (auto* f : flooders) f->client->Close();
    EXPECT_TRUE(Pump([&] { return server->stats().rooms == 0; }));
    // Back at the starting value, not merely lower: the room gives back every byte it was charged
    // for when it goes.
    EXPECT_EQ(server->stats().bufferedBytes, start);
}

TEST_F(RoomFloodTest, ObjectsBeyondThePlayersLimitAreRefused) {
    auto& spawner = Connect("Spawner");
    auto& watcher = Connect("Watcher");
    CreateAndJoin(spawner, "Parkir");
    Join(watcher, "Parkir");
    int first = spawner.localActor * wire::kViewsPerActor;
    // Each object takes two views, hence the step of 2: the six start at first + 2 to first + 12
    // without overlapping, all in the spawner's own range. Only the number of objects can be the
    // reason for a refusal, and it stops the last two.
    for (int i = 1; i <= 6; ++i)
        spawner.client->Instantiate(first + i * 2, "Truk", Vector3::zero, Quaternion::identity, 0, 2);
    Settle(200);
    EXPECT_EQ(watcher.objects.size(), 4u);
    EXPECT_TRUE(ServerLogged("object refused: a player may have 4 objects"));
}

TEST_F(RoomFloodTest, CallTextThatIsNotUtf8OrHasControlCharactersIsRefused) {
    auto& sender = Connect("Sender");
    auto& reader = Connect("Reader");
    CreateAndJoin(sender, "Teks");
    Join(reader, "Teks");
    // The text rules apply to strings only. The byte array at the end holds values that would be
    // invalid as UTF-8 and is still relayed.
    struct Case {
        const char* what;
        NetValue arg;
        bool relayed;
    } cases[] = {
        {"plain text", NetValue{std::string("Halo semua")}, true},
        {"accents and emoji", NetValue{std::string("Caf\xc3\xa9 \xf0\x9f\x9a\x9a")}, true},
        {"a stray byte", NetValue{std::string("ab\xff")}, false},
        {"a cut sequence", NetValue{std::string("\xe2\x82")}, false},
        {"an overlong slash", NetValue{std::string("\xc0\xaf")}, false},
        {"a surrogate", NetValue{std::string("\xed\xa0\x80")}, false},
        {"a control character", NetValue{std::string("a\x01z")}, false},
        {"a line break", NetValue{std::string("a\nz")}, false},
        {"a byte array", NetValue{Bytes{0xff, 0x00, 0xc0}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t before = reader.calls.size();
        sender.client->Rpc(1, "SendMsg", RpcTarget::Others, 0, {c.arg});
        sender.client->Rpc(1, "Penanda", RpcTarget::Others, 0, {});  // what comes after it shows it was read
        ASSERT_TRUE(Pump([&] { return reader.calls.size() > before && reader.calls.back().name == "Penanda"; }));
        // A relayed call arrives together with its marker, which makes two; a refused one leaves
        // the marker alone, which makes one. This needs no fixed wait, but relies on calls from
        // one sender arriving in order.
        EXPECT_EQ(reader.calls.size() - before, c.relayed ? 2u : 1u);
    }
}

}  // namespace
}  // namespace kv::test
