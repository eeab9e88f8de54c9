// The account side of kestrovan-server's HTTP service, on loopback with its SQLite file: device
// login, display names, unlinking, statistics, and the tickets the room servers trust.
#include "server/accounts/CurrentSession.h"
#include "server/accounts/SessionToken.h"
#include "server/http/HttpService.h"

#include "server/accounts/AccountStore.h"
#include "server/accounts/DisplayNameRules.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv::server {
namespace {

using nlohmann::json;

class AccountServiceTest : public ::testing::Test {
protected:
    AccountServiceTest() {
        dir = std::filesystem::temp_directory_path() / ("kv-accounts-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        EXPECT_TRUE(ServerSettings::Load(dir / "server.json", settings, log));
        settings.httpBind = "127.0.0.1";
        settings.httpPort = 0;
        settings.limits.accountBurst = 1000;  // these tests make many calls from one address
        EXPECT_TRUE(service.Start(settings));
        client = std::make_unique<httplib::Client>("127.0.0.1", service.port());
    }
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
    std::string other = SignIn("device-other-01");
    ASSERT_EQ(Rename(other, "Kestro").status, 200);
    std::string mine = SignIn("device-mine-001");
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
        mine = r.body["session_ticket"];  // the rename ended the ticket it was made with
    }
    EXPECT_EQ(Post("info", {{"session_ticket", mine}}).body["display_name"], "Budi Santoso");
    EXPECT_EQ(Rename(mine, "Budi Santoso").status, 200) << "keeping one's own name is no clash";
}

TEST_F(AccountServiceTest, LookAlikesOfATakenNameAndDisguisedWordsAreRefused) {
    ASSERT_EQ(Rename(SignIn("device-budi-001"), "Budi Santoso").status, 200);
    ASSERT_EQ(Rename(SignIn("device-uber-001"), "\xc3\x9c" "BER Fahrer").status, 200);  // "ÜBER Fahrer"
    std::string mine = SignIn("device-look-001");
    struct Case {
        const char* why;
        std::string name;
        int status;
        const char* error;
    } cases[] = {
        {"case beyond ASCII", "\xc3\xbc" "ber fahrer", 409, "NameNotAvailable"},
        {"all capitals, with a capital I", "BUDI SANTOSO", 409, "NameNotAvailable"},
        {"a Cyrillic o", "Budi Sant\xd0\xbeso", 409, "NameNotAvailable"},
        {"a Greek capital beta", "\xce\x92udi Santoso", 409, "NameNotAvailable"},
        {"a non-breaking space", "Budi\xc2\xa0Santoso", 409, "NameNotAvailable"},
        {"full-width letters", "\xef\xbc\xa2\xef\xbd\x95\xef\xbd\x84\xef\xbd\x89 Santoso", 409, "NameNotAvailable"},
        {"a doubled space", "Budi  Santoso", 400, "InvalidDisplayName"},
        {"a zero-width space", "Budi\xe2\x80\x8bSantoso", 400, "InvalidDisplayName"},
        {"a zero-width joiner", "Bu\xe2\x80\x8d" "di Santoso", 400, "InvalidDisplayName"},
        {"a right-to-left mark", "Budi Santoso\xe2\x80\x8f", 400, "InvalidDisplayName"},
        {"a right-to-left override", "\xe2\x80\xae" "Budi Santoso", 400, "InvalidDisplayName"},
        {"a combining low line", "Budi Sa\xcc\xb2ntoso", 400, "InvalidDisplayName"},
        {"a combining overlay", "Budi Santo\xcc\xb6so", 400, "InvalidDisplayName"},
        {"markup", "<b>Budi</b>", 400, "InvalidDisplayName"},
        {"full-width markup", "\xef\xbc\x9c" "b\xef\xbc\x9e" "Budi", 400, "InvalidDisplayName"},
        {"a word split by a zero-width space", "SiANJ\xe2\x80\x8bINGjalan", 400, "InvalidDisplayName"},
        {"a word split by a soft hyphen", "SiANJ\xc2\xad" "INGjalan", 400, "InvalidDisplayName"},
        {"a word with a Cyrillic A", "Si\xd0\x90NJINGjalan", 400, "ProfaneDisplayName"},
        {"a word with digits for letters", "S1ANJ1NGjalan", 400, "ProfaneDisplayName"},
        {"a word in full-width letters", "\xef\xbd\x86\xef\xbd\x95\xef\xbd\x83\xef\xbd\x8b" "er", 400, "ProfaneDisplayName"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Reply r = Rename(mine, c.name);
        EXPECT_EQ(r.status, c.status) << r.body.dump();
        EXPECT_EQ(r.body.value("error", ""), c.error);
        mine = r.body.value("session_ticket", mine);
    }
    // Names of other scripts and precomposed accents stay open to players.
    for (const char* fine : {"Andr\xc3\xa9 Dupont", "\xd0\x92\xd0\xbe\xd0\xb4\xd0\xb8\xd1\x82\xd0\xb5\xd0\xbb\xd1\x8c",
                             "\xe0\xb8\xaa\xe0\xb8\xa1\xe0\xb8\x8a\xe0\xb8\xb2\xe0\xb8\xa2"}) {
        SCOPED_TRACE(fine);
        Reply r = Rename(mine, fine);
        EXPECT_EQ(r.status, 200) << r.body.dump();
        mine = r.body.value("session_ticket", mine);
    }
    // A guest's name in a room passes the same rules.
    EXPECT_EQ(CheckGuestName("Budi\xe2\x80\x8bSantoso"), NameVerdict::BadCharacters);
    EXPECT_EQ(CheckGuestName("<color=red>Budi"), NameVerdict::BadCharacters);
    EXPECT_EQ(CheckGuestName("S1ANJ1NGjalan"), NameVerdict::Profane);
    EXPECT_EQ(CheckGuestName("Sari Dewi"), NameVerdict::Accepted);
}

TEST(DisplayNameRulesTest, NamesThatPassForEachOtherLookAlikeAndOthersDoNot) {
    struct Case {
        const char* a;
        const char* b;
        bool alike;
    } cases[] = {
        {"Budi Santoso", "BUDI SANTOSO", true},
        {"Ivan Petrov", "ivan petrov", true},
        {"Budi Santoso", "\xce\x92udi Santoso", true},           // a Greek capital beta
        {"\xc3\xbc" "ber fahrer", "\xc3\xbc\xd0\xb2" "er fahrer", true},  // a Cyrillic small ve
        {"road runner", "\xd0\xb3oad runner", true},              // a Cyrillic small ge
        {"Budi Santoso", "Sari Dewi", false},
        {"Budi Santoso", "Budi Santosa", false},
        {"Andre Dupont", "Andr\xc3\xa9 Dupont", false},
        {"Budi Santoso", "\xff\xfe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(NamesLookAlike(c.a, c.b), c.alike);
        EXPECT_EQ(NamesLookAlike(c.b, c.a), c.alike);
    }
}

TEST(AccountStoreMigration, NamesStoredWithTheOldKeysKeepTheirAccountsAndGetLookAlikeKeys) {
    auto path = std::filesystem::temp_directory_path() / ("kv-accounts-old-" + std::to_string(::getpid()) + ".sqlite");
    std::filesystem::remove(path);
    {
        // The tables as the server kept them before, with two names that now look alike.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE accounts(id TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '',"
                               " name_key TEXT, created_ms INTEGER);"
                               "CREATE UNIQUE INDEX accounts_name ON accounts(name_key) WHERE name_key IS NOT NULL;"
                               "CREATE TABLE devices(device_key TEXT PRIMARY KEY, player_id TEXT NOT NULL);"
                               "INSERT INTO accounts VALUES('A1', 'Budi Santoso', 'budi santoso', 1);"
                               "INSERT INTO accounts VALUES('B2', '\xc3\x9c" "BER Fahrer', '\xc3\x9c" "ber fahrer', 2);"
                               "INSERT INTO accounts VALUES('C3', '\xc3\xbc" "ber fahrer', '\xc3\xbc" "ber fahrer', 3);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    std::string error;
    auto store = AccountStore::Open(path, error);
    ASSERT_TRUE(store) << error;
    for (const char* id : {"A1", "B2", "C3"}) EXPECT_TRUE(store->Find(id)) << id;
    EXPECT_EQ(store->Find("C3")->displayName, "\xc3\xbc" "ber fahrer") << "a later look-alike keeps its name";
    EXPECT_EQ(store->SetDisplayName("C3", "Budi Sant\xd0\xbeso"), NameChange::Taken);
    EXPECT_EQ(store->SetDisplayName("C3", "\xc3\x9c" "BER FAHRER"), NameChange::Taken) << "the older one holds it";
    EXPECT_EQ(store->SetDisplayName("C3", "Sari Dewi"), NameChange::Done);
    store.reset();
    std::filesystem::remove(path);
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

TEST_F(AccountServiceTest, UnlinkingTheLastDeviceGivesTheNameUpAndEndsTheAccountsTickets) {
    std::string ticket = SignIn("device-four-001");
    Reply renamed = Rename(ticket, "Sari Dewi");
    ASSERT_EQ(renamed.status, 200);
    ticket = renamed.body["session_ticket"];
    EXPECT_EQ(Post("statistics", {{"session_ticket", ticket}, {"statistics", {{{"name", "km"}, {"value", 12}}}}}).status, 200);
    EXPECT_EQ(Post("unlink", {{"session_ticket", ticket}, {"device_id", "someone-elses-01"}}).status, 404);
    EXPECT_EQ(Post("unlink", {{"session_ticket", ticket}, {"device_id", "device-four-001"}}).status, 200);
    EXPECT_EQ(Post("statistics", {{"session_ticket", ticket}, {"statistics", json::array()}}).status, 401)
        << "the unlink ended the tickets signed before it";

    std::string next = SignIn("device-four-001");
    EXPECT_NE(Claims(next)->playerId, Claims(ticket)->playerId) << "the unlinked device starts a new account";
    EXPECT_EQ(Rename(next, "Sari Dewi").status, 200) << "the old account's name is free again";
}

TEST_F(AccountServiceTest, ARenameEndsTheOlderTicketsAndARenewalKeepsTheCurrentOneGoing) {
    std::string first = SignIn("device-five-001");
    Reply renamed = Rename(first, "Budi Santoso");
    ASSERT_EQ(renamed.status, 200);
    std::string second = renamed.body["session_ticket"];
    // The old ticket still carries a valid signature, but another player may own its name now.
    ASSERT_TRUE(Claims(first));
    for (const char* call : {"info", "renew", "statistics"}) {
        SCOPED_TRACE(call);
        Reply r = Post(call, {{"session_ticket", first}, {"statistics", json::array()}});
        EXPECT_EQ(r.status, 401) << r.body.dump();
    }
    EXPECT_EQ(Rename(first, "Someone Else").status, 401);
    std::string why;
    EXPECT_FALSE(service.VerifySession(first, UnixNow(), why));
    EXPECT_EQ(why, "the session was ended by a rename or an unlink");

    Reply renewed = Post("renew", {{"session_ticket", second}});
    ASSERT_EQ(renewed.status, 200) << renewed.body.dump();
    auto claims = Claims(renewed.body["session_ticket"]);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->displayName, "Budi Santoso");
    EXPECT_GT(claims->expiresUnix, UnixNow() + 3500);
    EXPECT_LE(claims->expiresUnix, UnixNow() + 3600) << "a ticket lives an hour";
    EXPECT_EQ(Post("info", {{"session_ticket", renewed.body["session_ticket"]}}).status, 200);
}

}  // namespace
}  // namespace kv::server
