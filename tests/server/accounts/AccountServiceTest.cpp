// The account side of kestrovan-server's HTTP service, on loopback with its SQLite file: device
// login, display names, unlinking, statistics, and the tickets the room servers trust.
#include "server/accounts/SessionToken.h"
#include "server/http/HttpService.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv::server {
namespace {

using nlohmann::json;

// Starts the real HTTP service on a free loopback port for each test, over a fresh directory, and
// talks to it as a client would, with JSON posts under /account/. Tests usually sign in a device
// to get a ticket, then pass that ticket to the other calls. The settings are shared with the
// running service, so a test can verify the tickets it receives, or sign its own, with the
// service's account secret.
class AccountServiceTest : public ::testing::Test {
protected:
    // The directory is emptied first, since an earlier test in the same process used the same name
    // and its accounts would still be there. The checks are EXPECT because googletest's fatal
    // assertions cannot be used in a constructor.
    AccountServiceTest() {
        dir = std::filesystem::temp_directory_path() / ("kv-accounts-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        EXPECT_TRUE(ServerSettings::Load(dir / "server.json", settings, log));
        settings.httpBind = "127.0.0.1";
        // Port 0 lets the system pick a free port, so the client can be built only after Start,
        // when port() knows the number.
        settings.httpPort = 0;
        EXPECT_TRUE(service.Start(settings));
        client = std::make_unique<httplib::Client>("127.0.0.1", service.port());
    }
    // The service is stopped before its directory is deleted, so the database is not removed under
    // it. In the test that stops the service itself, this is a second Stop.
    ~AccountServiceTest() override {
        service.Stop();
        std::filesystem::remove_all(dir);
    }

    struct Reply {
        int status = 0;
        json body;
    };
    Reply Post(const std::string& call, const json& body) {
        auto res = client->Post("/account/" + call, body.dump(), "application/json");
        // No HTTP answer at all leaves status 0 and a null body, which fails a status check
        // instead of crashing.
        if (!res) return {};
        // With exceptions turned off, a body that is not JSON becomes a discarded value, so the
        // status can still be checked.
        return {res->status, json::parse(res->body, nullptr, false)};
    }
    /// A signed-in player of a new account on device `device`: its ticket.
    std::string SignIn(const std::string& device) {
        Reply r = Post("login", {{"device_id", device}, {"create_account", true}});
        EXPECT_EQ(r.status, 200) << r.body.dump();
        return r.body.value("session_ticket", "");
    }
    Reply Rename(const std::string& ticket, const std::string& name) {
        return Post("display-name", {{"session_ticket", ticket}, {"display_name", name}});
    }
    // Checks the ticket directly, without an HTTP call; the result is empty when the signature or
    // the expiry is not accepted.
    std::optional<SessionClaims> Claims(const std::string& ticket) {
        std::string why;
        return VerifySessionToken(settings.accountSecret, ticket, UnixNow(), why);
    }

    std::filesystem::path dir;
    // Must stay declared above service: members are initialised in declaration order, and service
    // is constructed from log.
    ServerLogSink log = [](ServerLogLevel, const std::string&) {};
    ServerSettings settings;
    HttpService service{log};
    std::unique_ptr<httplib::Client> client;
};

TEST_F(AccountServiceTest, ADeviceLogsInToTheAccountItMadeOnFirstUseAndTheFileKeepsNoDeviceIdentifier) {
    // A refused login must leave no account behind, otherwise the next login would not report
    // newly_created.
    Reply unknown = Post("login", {{"device_id", "device-one-0001"}, {"create_account", false}});
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.body["error"], "AccountNotFound");

    Reply first = Post("login", {{"device_id", "device-one-0001"}, {"create_account", true}});
    ASSERT_EQ(first.status, 200) << first.body.dump();
    EXPECT_TRUE(first.body["newly_created"].get<bool>());
    Reply again = Post("login", {{"device_id", "device-one-0001"}, {"create_account", true}});
    EXPECT_FALSE(again.body["newly_created"].get<bool>());
    EXPECT_EQ(again.body["player_id"], first.body["player_id"]);

    // The whole body is compared, so an extra field in the answer, such as the device identifier,
    // fails here too.
    Reply info = Post("info", {{"session_ticket", again.body["session_ticket"]}});
    EXPECT_EQ(info.body, (json{{"player_id", first.body["player_id"]}, {"display_name", ""}}));

    service.Stop();  // the file as it rests
    std::stringstream bytes;
    // SQLite in write-ahead mode can hold recent rows in the -wal file before they reach the main
    // one, so both are searched. A file that does not exist is skipped.
    for (const char* suffix : {"", "-wal"})
        if (std::ifstream in(settings.database.string() + suffix, std::ios::binary); in) bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().find("device-one-0001"), std::string::npos) << "the identifier logs in: only its hash is kept";
}

TEST_F(AccountServiceTest, DisplayNamesAreCheckedForLengthCharactersWordsAndWhetherAnotherPlayerHasThem) {
    // Another account has to own "Kestro" before the table runs, or "kestro" would simply be
    // accepted instead of answering 409.
    std::string other = SignIn("device-other-01");
    ASSERT_EQ(Rename(other, "Kestro").status, 200);
    std::string mine = SignIn("device-mine-001");
    // The rows run in order on one account, so each accepted name replaces the one before.
    // Literals such as "Budi\x7f" "5" are split because a hex escape takes in every hex digit that
    // follows, and the 5 would become part of it.
    struct Case {
        const char* name;
        int status;
        const char* error;
    } cases[] = {
        {"Budi", 400, "InvalidDisplayName"},           // 4 characters
        {"\xc3\x89t\xc3\xa9", 400, "InvalidDisplayName"},  // "Été": 5 bytes, 3 characters
        {"Sopir Truk Lintas Sumatra 1", 400, "InvalidDisplayName"},  // 27 characters
        {"\xd0\x92\xd0\xbe\xd0\xb4\xd0\xb8\xd1\x82\xd0\xb5\xd0\xbb\xd1\x8c \xd0\x93\xd1\x80\xd1\x83\xd0\xb7\xd0\xbe\xd0\xb2\xd0\xb8\xd0\xba\xd0\xb0",
         400, "InvalidDisplayName"},  // 18 Cyrillic characters, 35 bytes: more than a room's nickname holds
        {" Budi5", 400, "InvalidDisplayName"},
        {"Bu\tdi5", 400, "InvalidDisplayName"},
        {"Budi\x7f" "5", 400, "InvalidDisplayName"},   // DEL
        {"Budi\xe2\x80\xa8" "5", 400, "InvalidDisplayName"},  // a line separator
        {"kestro", 409, "NameNotAvailable"},           // another player's, in another case
        {"SiANJINGjalan", 400, "ProfaneDisplayName"},  // a listed word in mixed case
        {"xxFuckxx", 400, "ProfaneDisplayName"},
        {"\xc3\x89tienne", 200, ""},                   // "Étienne": 7 characters
        {"Budi Santoso", 200, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reply r = Rename(mine, c.name);
        EXPECT_EQ(r.status, c.status) << r.body.dump();
        if (c.status != 200) {
            EXPECT_EQ(r.body.value("error", ""), c.error);
            continue;
        }
        EXPECT_EQ(r.body["display_name"], c.name);
        auto claims = Claims(r.body.value("session_ticket", ""));
        ASSERT_TRUE(claims) << "a new name comes with a ticket that carries it";
        EXPECT_EQ(claims->displayName, c.name);
    }
    // This ticket was signed before any rename, yet the answer has the last accepted name: info
    // reads the account, not the name inside the ticket. The refused names left no trace.
    EXPECT_EQ(Post("info", {{"session_ticket", mine}}).body["display_name"], "Budi Santoso");
    EXPECT_EQ(Rename(mine, "Budi Santoso").status, 200) << "keeping one's own name is no clash";
}

TEST_F(AccountServiceTest, CallsWithoutAGenuineTicketAreRefused) {
    std::string ticket = SignIn("device-three-01");
    // The claims are those of a genuine ticket and only the secret differs, so a refusal can come
    // only from the signature.
    std::string forged = SignSessionToken(std::string(64, 'f'), *Claims(ticket));
    // Signed with the right secret but one second past its expiry, which isolates the time check.
    std::string expired = SignSessionToken(settings.accountSecret, {Claims(ticket)->playerId, "", UnixNow() - 1});
    // Correctly signed and still valid for a minute, so it passes verification and fails at the
    // account lookup. That is why it expects 404 where the others expect 401.
    std::string gone = SignSessionToken(settings.accountSecret, {"NOSUCHPLAYER0000", "", UnixNow() + 60});
    struct Case {
        const char* what;
        std::string ticket;
        int status;
    } cases[] = {{"none", "", 401}, {"forged", forged, 401}, {"expired", expired, 401}, {"unknown account", gone, 404}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Post("info", {{"session_ticket", c.ticket}}).status, c.status);
        EXPECT_EQ(Rename(c.ticket, "Pencuri Nama").status, c.status);
    }
    EXPECT_EQ(Post("info", json::array()).status, 400);
}

TEST_F(AccountServiceTest, UnlinkingTheLastDeviceGivesTheNameUpAndStatisticsStillAnswer) {
    std::string ticket = SignIn("device-four-001");
    ASSERT_EQ(Rename(ticket, "Sari Dewi").status, 200);
    // The nested braces build an array holding one object, {"name": "km", "value": 12}.
    EXPECT_EQ(Post("statistics", {{"session_ticket", ticket}, {"statistics", {{{"name", "km"}, {"value", 12}}}}}).status, 200);
    // A device not linked to this account is refused and nothing is unlinked, so the next call
    // still finds the real one.
    EXPECT_EQ(Post("unlink", {{"session_ticket", ticket}, {"device_id", "someone-elses-01"}}).status, 404);
    EXPECT_EQ(Post("unlink", {{"session_ticket", ticket}, {"device_id", "device-four-001"}}).status, 200);
    // The ticket outlives the unlinking: it is accepted until it expires, and an empty list of
    // statistics is valid.
    EXPECT_EQ(Post("statistics", {{"session_ticket", ticket}, {"statistics", json::array()}}).status, 200);

    std::string next = SignIn("device-four-001");
    EXPECT_NE(Claims(next)->playerId, Claims(ticket)->playerId) << "the unlinked device starts a new account";
    EXPECT_EQ(Rename(next, "Sari Dewi").status, 200) << "the old account's name is free again";
    EXPECT_EQ(Post("statistics", {{"session_ticket", next}, {"statistics", {{{"name", ""}, {"value", 1}}}}}).status, 400);
}

}  // namespace
}  // namespace kv::server
