// The room server names players by their signed session tickets: no ticket, a forged, expired or
// nameless one is refused, and the name in the hello never wins over the account's.
#include "server/accounts/SessionToken.h"
#include "tests/support/RoomPlayers.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

const std::string kSecret(40, 's');

server::RoomServerOptions WithAccounts(bool guests) {
    server::RoomServerOptions o;
    o.accountSecret = kSecret;
    o.allowGuests = guests;
    return o;
}

std::string Ticket(const std::string& secret, const std::string& name, int64_t validFor = 3600) {
    return server::SignSessionToken(secret, {"A1B2C3D4E5F60718", name, server::UnixNow() + validFor});
}

class RoomAccountsTest : public RoomServerFixture {
protected:
    RoomAccountsTest() : RoomServerFixture(WithAccounts(false)) {}
    /// True when the player got in; false when the server sent it away.
    bool Admitted(RecordingPlayer& p) {
        EXPECT_TRUE(Pump([&] { return p.connected || p.disconnected; })) << "no answer from the server";
        return p.connected;
    }
};

TEST_F(RoomAccountsTest, AHelloWithoutAValidTicketIsRefused) {
    std::string signedByAnother = Ticket(std::string(40, 'x'), "Budi Santoso");
    std::string good = Ticket(kSecret, "Budi Santoso");
    std::string tampered = good;
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';  // inside the claims: the signature no longer matches
    struct Case {
        const char* what;
        std::string ticket;
        const char* logged;
    } cases[] = {
        {"no ticket", "", "no session token"},
        {"signed with another secret", signedByAnother, "the signature does not match"},
        {"claims changed after signing", tampered, "the signature does not match"},
        {"expired", Ticket(kSecret, "Budi Santoso", -1), "the session has expired"},
        {"an account without a display name", Ticket(kSecret, ""), "the account has no display name"},
        {"not a ticket at all", "Budi Santoso", "not a session token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& p = AddPlayer("Budi Santoso", c.ticket);
        EXPECT_FALSE(Admitted(p));
        EXPECT_EQ(p.cause, DisconnectCause::DisconnectByServer);
        EXPECT_TRUE(ServerLogged(c.logged));
    }
    EXPECT_FALSE(ServerLogged(good.substr(good.rfind('.') + 1))) << "a ticket's signature is never logged";
}

TEST_F(RoomAccountsTest, TheAccountsNameWinsOverTheNameInTheHello) {
    auto& budi = AddPlayer("Admin", Ticket(kSecret, "Budi Santoso"));
    ASSERT_TRUE(Admitted(budi));
    EXPECT_EQ(budi.givenName, "Budi Santoso") << "the client is told the name it plays under";
    auto& sari = AddPlayer("Budi Santoso", Ticket(kSecret, "Sari Dewi"));  // tries to pass as Budi
    ASSERT_TRUE(Admitted(sari));
    CreateAndJoin(budi, "Konvoi");
    Join(sari, "Konvoi");
    ASSERT_TRUE(Pump([&] { return budi.room.players.size() == 2; }));
    std::vector<std::string> names;
    for (const auto& p : budi.room.players) names.push_back(p.nickName);
    EXPECT_EQ(names, (std::vector<std::string>{"Budi Santoso", "Sari Dewi"}));
}

// A rename or an unlink ends an account's older tickets at the account service; the rooms ask it,
// so such a ticket no longer names a player, however well it is signed.
class RoomCurrentTicketTest : public RoomServerFixture {
protected:
    static inline std::string ended;  // the one ticket the account service no longer holds current
    static server::RoomServerOptions Options() {
        auto o = WithAccounts(false);
        o.currentTicket = [](const std::string& token, int64_t, std::string& why) {
            if (token != ended) return true;
            why = "the ticket is older than its account's last change";
            return false;
        };
        return o;
    }
    RoomCurrentTicketTest() : RoomServerFixture(Options()) {}
};

TEST_F(RoomCurrentTicketTest, ATicketItsAccountEndedIsRefusedAndACurrentOneAdmitted) {
    ended = Ticket(kSecret, "Budi Santoso");
    auto& old = AddPlayer("Budi Santoso", ended);
    EXPECT_TRUE(Pump([&] { return old.connected || old.disconnected; }));
    EXPECT_FALSE(old.connected);
    EXPECT_TRUE(ServerLogged("the ticket is older than its account's last change"));
    auto& current = AddPlayer("Sari Dewi", Ticket(kSecret, "Sari Dewi"));
    EXPECT_TRUE(Pump([&] { return current.connected || current.disconnected; }));
    EXPECT_TRUE(current.connected);
    EXPECT_EQ(current.givenName, "Sari Dewi");
}

// The embedded server opened to the local network: friends whose games keep their own accounts
// still join, under the names they bring; a ticket of this server's accounts names its player.
class RoomGuestsTest : public RoomServerFixture {
protected:
    RoomGuestsTest() : RoomServerFixture(WithAccounts(true)) {}
};

TEST_F(RoomGuestsTest, PlayersWithoutATicketOfThisServerJoinAsGuestsUnderTheirOwnName) {
    struct Case {
        const char* nick;
        std::string ticket;
        const char* name;
    } cases[] = {
        {"Tamu Satu", "", "Tamu Satu"},
        {"Tamu Dua", Ticket(std::string(40, 'x'), "Someone Else"), "Tamu Dua"},
        {"Admin", Ticket(kSecret, "Budi Santoso"), "Budi Santoso"},
    };
    auto& host = Connect("Host");
    CreateAndJoin(host, "Lan Party");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nick);
        auto& p = AddPlayer(c.nick, c.ticket);
        ASSERT_TRUE(Pump([&] { return p.connected || p.disconnected; }));
        ASSERT_TRUE(p.connected);
        Join(p, "Lan Party");
        EXPECT_TRUE(Pump([&] { return host.room.players.back().nickName == c.name; })) << host.room.players.back().nickName;
    }
    EXPECT_TRUE(ServerLogged("joins as a guest"));
}

}  // namespace
}  // namespace kv::test
