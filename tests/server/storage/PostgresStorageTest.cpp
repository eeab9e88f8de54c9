// The PostgreSQL store against a real PostgreSQL of the test's own (one cluster for the test
// program, a fresh database per test), beside the SQLite file it stands in for: the same answers
// to the same calls, migrations once however many servers start, analytics in one COPY with every
// byte kept, one account for a device that two servers sign in at once, messages that
// are numbered so that no poller can skip one, and a URL's password kept out of every line.
#include "server/accounts/DisplayNameRules.h"
#include "server/accounts/SessionToken.h"
#include "server/http/HttpService.h"
#include "server/storage/PostgresStorage.h"
#include "server/storage/ServerStorage.h"
#include "server/storage/SqliteStorage.h"
#include "tests/server/storage/NameOwnerCases.h"
#include "tests/support/ServiceProcesses.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace kv::server {
namespace {

class PostgresStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        bool missing = false;
        cluster = test::SharedPostgres(why, &missing);
        if (!cluster && missing) GTEST_SKIP() << "no PostgreSQL test: " << why;
        ASSERT_NE(cluster, nullptr) << why;
        url = test::FreshDatabase(*cluster);
    }
    std::unique_ptr<ServerStorage> Open(const std::string& location) {
        StorageOptions options;
        options.location = location;
        options.nameKeys = LookAlikeKeys;
        options.log = [this](ServerLogLevel, const std::string& line) {
            std::lock_guard guard(logLock);
            lines.push_back(line);
        };
        std::string error;
        auto storage = OpenServerStorage(options, error);
        EXPECT_TRUE(storage) << error;
        return storage;
    }
    int Logged(const std::string& fragment) {
        std::lock_guard guard(logLock);
        int n = 0;
        for (const auto& l : lines) n += l.find(fragment) != std::string::npos;
        return n;
    }

    test::PostgresProcess* cluster = nullptr;
    std::string url;
    std::mutex logLock;
    std::vector<std::string> lines;
};

// One script of calls, run on the SQLite file and on PostgreSQL: every answer must agree.
std::vector<std::string> Script(ServerStorage& s) {
    std::vector<std::string> out;
    auto account = [](const std::optional<AccountRecord>& a) {
        return a ? a->playerId + "|" + a->displayName + "|" + (a->created ? "new" : "old") + "|" + std::to_string(a->ticketGeneration)
                 : std::string("none");
    };
    auto change = [](NameChange c) { return std::to_string(static_cast<int>(c)); };
    out.push_back(account(s.LoginWithDevice("device-a", false, "AAAA")));
    out.push_back(account(s.LoginWithDevice("device-a", true, "AAAA")));
    out.push_back(account(s.LoginWithDevice("device-a", true, "ZZZZ")));
    out.push_back(account(s.LoginWithDevice("device-b", true, "BBBB")));
    out.push_back(change(s.SetDisplayName("AAAA", "Budi Santoso", LookAlikeKeys("Budi Santoso"))));
    out.push_back(change(s.SetDisplayName("BBBB", "budi sant\xd0\xbeso", LookAlikeKeys("budi sant\xd0\xbeso"))));  // a look-alike
    out.push_back(change(s.SetDisplayName("NOBODY", "Sari Dewi", LookAlikeKeys("Sari Dewi"))));
    out.push_back(change(s.SetDisplayName("AAAA", "Budi Santoso", LookAlikeKeys("Budi Santoso"))));  // one's own again
    out.push_back(account(s.Find("AAAA")));
    out.push_back(std::to_string(s.UpdateStatistics("AAAA", {{"km", 12}, {"jobs", 3}})));
    out.push_back(std::to_string(s.UpdateStatistics("AAAA", {{"km", 40}})));
    out.push_back(std::to_string(s.UpdateStatistics("NOBODY", {{"km", 1}})));
    for (const auto& [name, value] : s.Statistics("AAAA")) out.push_back(name + "=" + std::to_string(value));
    out.push_back(std::to_string(s.UnlinkDevice("AAAA", "device-b")));
    out.push_back(std::to_string(s.UnlinkDevice("AAAA", "device-a")));
    out.push_back(account(s.Find("AAAA")));  // no device left: the name is free
    out.push_back(change(s.SetDisplayName("BBBB", "Budi Santoso", LookAlikeKeys("Budi Santoso"))));
    out.push_back(std::to_string(s.AccountCount()));
    out.push_back(std::to_string(s.AddEvents("dev", {{"start", "{}"}, {"update_available", "{\"v\":1}"}})));
    out.push_back(std::to_string(s.EventCount()));
    for (const auto& name : s.EventNames()) out.push_back(name);
    out.push_back(std::to_string(s.LatestMessage()));
    out.push_back(std::to_string(s.AddMessage("{\"title\":\"one\"}")));
    out.push_back(std::to_string(s.AddMessage("{\"title\":\"two\"}")));
    for (const auto& m : s.MessagesAfter(1, 50)) out.push_back(std::to_string(m.id) + " " + m.data);
    out.push_back(std::to_string(s.MessagesAfter(0, 1).size()));
    out.push_back(std::to_string(s.LatestMessage()));
    return out;
}

TEST_F(PostgresStorageTest, AnswersEveryCallAsTheSqliteFileDoes) {
    auto postgres = Open(url);
    auto sqlite = Open(":memory:");
    ASSERT_TRUE(postgres && sqlite);
    std::vector<std::string> expected = Script(*sqlite);
    EXPECT_EQ(Script(*postgres), expected);
    EXPECT_EQ(expected[5], std::to_string(static_cast<int>(NameChange::Taken))) << "the script checks what it means to";
    EXPECT_EQ(postgres->where().rfind("PostgreSQL postgresql:///", 0), 0u) << postgres->where();
}

TEST_F(PostgresStorageTest, ServersStartingAtOnceMigrateOnceAndLaterStartsNotAtAll) {
    std::vector<std::unique_ptr<ServerStorage>> stores(4);
    std::vector<std::thread> starts;
    for (auto& s : stores) starts.emplace_back([&] { s = Open(url); });
    for (auto& t : starts) t.join();
    for (auto& s : stores) ASSERT_TRUE(s);
    EXPECT_EQ(dynamic_cast<PostgresStorage&>(*stores[0]).migrations(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Logged("Migrated"), 2) << "each step once";
    auto later = Open(url);
    EXPECT_EQ(Logged("Migrated"), 2);
}

TEST_F(PostgresStorageTest, AnAnalyticsBatchKeepsEveryByteOfItsValues) {
    auto store = Open(url);
    ASSERT_TRUE(store);
    const std::vector<AnalyticsEvent> batch = {
        {"tab\there", "{\"a\":\"b\\tc\"}"},
        {"line\nbreak", "{\"back\":\"\\\\\"}"},
        {"\\N", "\\N"},  // COPY's own word for null, as text
        {"back\\slash\\", "{\"q\":\"'\\\"\"}"},
        {"\xc3\x9c" "ber \xe2\x80\x8b", "{}"},
        {"'); DROP TABLE events; --", "{}"},
    };
    ASSERT_TRUE(store->AddEvents("device\twith\ttabs", batch));
    std::vector<AnalyticsEvent> many;
    for (int i = 0; i < 2000; ++i) many.emplace_back("e" + std::to_string(i), "{\"i\":" + std::to_string(i) + "}");
    ASSERT_TRUE(store->AddEvents("", many));
    EXPECT_EQ(store->EventCount(), 2006);

    pqxx::connection c(url);
    pqxx::read_transaction r(c);
    auto rows = r.exec("SELECT device, event, body FROM events ORDER BY id LIMIT 6");
    ASSERT_EQ(rows.size(), batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        SCOPED_TRACE(batch[i].first);
        EXPECT_EQ(rows[i][0].as<std::string>(), "device\twith\ttabs");
        EXPECT_EQ(rows[i][1].as<std::string>(), batch[i].first);
        EXPECT_EQ(rows[i][2].as<std::string>(), batch[i].second);
    }
}

TEST_F(PostgresStorageTest, ADeviceSignedInOnTwoServersAtOnceGetsOneAccount) {
    auto one = Open(url), two = Open(url);
    ASSERT_TRUE(one && two);
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        std::string device = "device-" + std::to_string(round);
        std::optional<AccountRecord> a, b;
        std::atomic<int> ready{0};
        auto login = [&](ServerStorage& s, std::optional<AccountRecord>& out, const std::string& id) {
            ++ready;
            while (ready < 2) std::this_thread::yield();
            out = s.LoginWithDevice(device, true, id);
        };
        std::thread first(login, std::ref(*one), std::ref(a), "ONE" + std::to_string(round));
        std::thread second(login, std::ref(*two), std::ref(b), "TWO" + std::to_string(round));
        first.join();
        second.join();
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->playerId, b->playerId);
        EXPECT_NE(a->created, b->created) << "one made it, the other found it";
        EXPECT_EQ(one->AccountCount(), round + 1);
    }
}

TEST_F(PostgresStorageTest, AMessageIsNumberedOnlyOnceTheOneBeforeItIsVisible) {
    auto store = Open(url), reader = Open(url);
    ASSERT_TRUE(store && reader);
    // Another server caught between taking number 1 and committing it.
    pqxx::connection other(url);
    pqxx::work slow(other);
    slow.exec_params("SELECT pg_advisory_xact_lock($1)", PostgresStorage::kMessageTurn);
    EXPECT_EQ(slow.exec("INSERT INTO messages(posted_ms, data) VALUES(0, '{}') RETURNING id")[0][0].as<int64_t>(), 1);

    int64_t second = 0;
    std::thread post([&] { second = store->AddMessage("{\"title\":\"two\"}"); });
    pqxx::connection watch(url);
    auto waiting = [&] {
        pqxx::read_transaction r(watch);
        return r.exec("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted")[0][0].as<int>() == 1;
    };
    bool queued = false;
    for (int i = 0; i < 2000 && !(queued = waiting()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(queued) << "the second message waits for its turn";
    EXPECT_TRUE(reader->MessagesAfter(0, 50).empty()) << "a poller now must not see number 2 and then miss 1";
    slow.commit();
    post.join();
    EXPECT_EQ(second, 2);
    std::vector<int64_t> seen;
    for (const auto& m : reader->MessagesAfter(0, 50)) seen.push_back(m.id);
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2}));
}

TEST_F(PostgresStorageTest, ADatabaseThatGoesAwayIsAnsweredAsAFailureNeverAsNone) {
    auto dir = test::ServiceFolder("postgres-gone");
    ServerSettings settings;
    ASSERT_TRUE(ServerSettings::Load(dir / "server.json", settings, [](ServerLogLevel, const std::string&) {}));
    settings.httpPort = 0;
    settings.databaseUrl = url;
    HttpService service([this](ServerLogLevel, const std::string& line) {
        std::lock_guard guard(logLock);
        lines.push_back(line);
    });
    ASSERT_TRUE(service.Start(settings));
    httplib::Client client("127.0.0.1", service.port());
    auto login = client.Post("/account/login", R"({"device_id":"device-gone-001","create_account":true})", "application/json");
    ASSERT_TRUE(login && login->status == 200);
    std::string ticket = nlohmann::json::parse(login->body)["session_ticket"];
    ASSERT_EQ(client.Get("/messages")->status, 200);

    {
        std::string name = url.substr(url.find(":///") + 4, url.find('?') - url.find(":///") - 4);
        pqxx::connection admin(cluster->Url("postgres"));
        pqxx::nontransaction(admin).exec("DROP DATABASE " + name + " WITH (FORCE)");
    }
    struct Case {
        const char* what;
        std::function<httplib::Result()> call;
        int status;
    } cases[] = {
        {"info", [&] { return client.Post("/account/info", nlohmann::json{{"session_ticket", ticket}}.dump(), "application/json"); }, 503},
        {"login", [&] { return client.Post("/account/login", R"({"device_id":"device-gone-001","create_account":true})", "application/json"); }, 503},
        {"messages", [&] { return client.Get("/messages"); }, 503},
        {"messages after", [&] { return client.Get("/messages?after=0"); }, 503},
        {"analytics", [&] { return client.Post("/analytics", "{\"event\":\"start\"}\n", "text/plain"); }, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto res = c.call();
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
    }
    std::string why;
    EXPECT_FALSE(service.VerifySession(ticket, UnixNow(), why));
    EXPECT_EQ(why, "the accounts cannot be reached") << "a room hello is refused, not let in";
    EXPECT_GE(Logged("cannot be reached"), 1);
    service.Stop();
    std::filesystem::remove_all(dir);
}

TEST(PostgresStorage, TheSettingsTakeADatabaseUrlAsItIsAndAPathBesideThem) {
    auto dir = test::ServiceFolder("postgres-settings");
    auto quiet = [](ServerLogLevel, const std::string&) {};
    struct Case {
        const char* database;
        std::string url;
        std::filesystem::path file;
    } cases[] = {
        {"postgresql://kestrovan@db.example/game?sslmode=require", "postgresql://kestrovan@db.example/game?sslmode=require",
         dir / "server.sqlite"},
        {"postgres:///game?host=/run/pg", "postgres:///game?host=/run/pg", dir / "server.sqlite"},
        {"state/game.sqlite", "", dir / "state/game.sqlite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database);
        std::ofstream(dir / "server.json") << nlohmann::json{{"database", c.database}, {"operator_token", std::string(32, 'o')},
                                                             {"account_secret", std::string(64, 's')}}.dump();
        ServerSettings settings;
        ASSERT_TRUE(ServerSettings::Load(dir / "server.json", settings, quiet));
        EXPECT_EQ(settings.databaseUrl, c.url);
        EXPECT_EQ(settings.database, c.file);
        EXPECT_EQ(settings.storageLocation(), c.url.empty() ? c.file.string() : c.url);
        ASSERT_TRUE(settings.Save(quiet));
        ServerSettings again;
        ASSERT_TRUE(ServerSettings::Load(dir / "server.json", again, quiet));
        EXPECT_EQ(again.storageLocation(), settings.storageLocation()) << "saving keeps it";
    }
    std::filesystem::remove_all(dir);
}

TEST(PostgresStorage, TheUrlsPasswordIsNeverShown) {
    const std::pair<const char*, const char*> cases[] = {
        {"postgresql://kestrovan:s3cret@db.example:5432/game", "postgresql://kestrovan:***@db.example:5432/game"},
        {"postgresql://kestrovan@db.example/game", "postgresql://kestrovan@db.example/game"},
        {"postgres://db.example/game?user=k&password=s3cret&sslmode=require",
         "postgres://db.example/game?user=k&password=***&sslmode=require"},
        {"postgresql:///game?host=/run/pg&password=s3cret", "postgresql:///game?host=/run/pg&password=***"},
        {"postgresql://k:p@ss@db.example/game", "postgresql://k:***@db.example/game"},
    };
    for (auto [url, shown] : cases) EXPECT_EQ(PostgresStorage::Redacted(url), shown) << url;

    StorageOptions options;
    options.location = "postgresql://kestrovan:s3cret@127.0.0.1:1/game?connect_timeout=2";
    std::string error;
    EXPECT_FALSE(OpenServerStorage(options, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
}

TEST_F(PostgresStorageTest, NamesThatPassForEachOtherHaveOneOwner) {
    std::shared_ptr<ServerStorage> store = Open(url);
    ASSERT_TRUE(store);
    ExpectOneOwnerPerLookAlike(store);
}

TEST_F(PostgresStorageTest, ADatabaseWithTwoAccountsOfLookAlikeNamesLeavesTheNameToTheOlder) {
    Open(url).reset();
    {
        // Back to the schema of the first step, with the accounts a server of then kept.
        pqxx::connection c(url);
        pqxx::work w(c);
        w.exec("DROP INDEX IF EXISTS accounts_name_upper_after; DROP INDEX IF EXISTS accounts_name_upper_before;"
               "ALTER TABLE accounts DROP COLUMN IF EXISTS name_key_upper_after, DROP COLUMN IF EXISTS name_key_upper_before;"
               "DELETE FROM schema_migrations WHERE version >= 2;");
        w.exec(kAccountsOfBefore);
        w.commit();
    }
    std::shared_ptr<ServerStorage> store = Open(url);
    ASSERT_TRUE(store);
    EXPECT_EQ(Logged("without the claim on it"), 2) << "the operator hears of each name that lost its claim";
    ExpectTheOlderAccountsKeepTheirNames(store);
}

}  // namespace
}  // namespace kv::server
