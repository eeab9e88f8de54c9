// The SQLite file as servers before the migrations left it: it opens, keeps every row, records
// the steps it already had, and goes on where it stopped.
#include "server/accounts/AccountStore.h"
#include "server/accounts/DisplayNameRules.h"
#include "server/storage/SqliteStorage.h"
#include "tests/server/storage/NameOwnerCases.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

namespace kv::server {
namespace {

TEST(SqliteStorage, AFileOfTheOldSchemaOpensWithEveryRowAndGoesOnWhereItStopped) {
    auto path = std::filesystem::temp_directory_path() / ("kv-storage-old-" + std::to_string(::getpid()) + ".sqlite");
    std::filesystem::remove(path);
    std::string budiDevice = AccountStore::DeviceKey("device-budi-001");
    {
        // The tables exactly as the server made them before: accounts with ticket generations and
        // look-alike keys (user_version 1), devices, statistics, events and messages.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
        std::string sql =
            "PRAGMA journal_mode=WAL;"
            "CREATE TABLE accounts(id TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '', name_key TEXT, created_ms INTEGER,"
            " ticket_gen INTEGER NOT NULL DEFAULT 0);"
            "CREATE UNIQUE INDEX accounts_name ON accounts(name_key) WHERE name_key IS NOT NULL;"
            "CREATE TABLE devices(device_key TEXT PRIMARY KEY, player_id TEXT NOT NULL);"
            "CREATE TABLE statistics(player_id TEXT NOT NULL, name TEXT NOT NULL, value INTEGER, PRIMARY KEY(player_id, name));"
            "CREATE TABLE events(id INTEGER PRIMARY KEY, received_ms INTEGER, device TEXT, event TEXT, body TEXT);"
            "CREATE TABLE messages(id INTEGER PRIMARY KEY AUTOINCREMENT, posted_ms INTEGER, data TEXT);"
            "PRAGMA user_version = 1;"
            "INSERT INTO accounts VALUES('A1', 'Budi Santoso', '" + LookAlikeKeys("Budi Santoso")[0] + "', 1, 3);"
            "INSERT INTO devices VALUES('" + budiDevice + "', 'A1');"
            "INSERT INTO statistics VALUES('A1', 'km', 120);"
            "INSERT INTO events(received_ms, device, event, body) VALUES(1, 'd', 'start', '{}'), (2, 'd', 'CrossPromote', '{}');"
            "INSERT INTO messages(posted_ms, data) VALUES(1, '{\"title\":\"one\"}'), (2, '{\"title\":\"two\"}');";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    std::vector<std::string> lines;
    StorageOptions options;
    options.location = path.string();
    options.nameKeys = LookAlikeKeys;
    options.log = [&](ServerLogLevel, const std::string& line) { lines.push_back(line); };
    std::string error;
    {
        auto storage = SqliteStorage::Open(options, error);
        ASSERT_TRUE(storage) << error;
        EXPECT_EQ(storage->migrations(), (std::vector<int>{1, 2, 3, 4})) << "the steps the file had are recorded, and the one it lacked";
        AccountStore accounts(std::shared_ptr<ServerStorage>(std::move(storage)));
        auto budi = accounts.LoginWithDevice("device-budi-001", false);
        ASSERT_TRUE(budi);
        EXPECT_EQ(budi->playerId, "A1");
        EXPECT_EQ(budi->displayName, "Budi Santoso");
        EXPECT_EQ(budi->ticketGeneration, 3) << "tickets of the current generation keep working";
        EXPECT_EQ(accounts.Statistics("A1"), (std::vector<std::pair<std::string, int64_t>>{{"km", 120}}));
        auto sari = accounts.LoginWithDevice("device-sari-001", true);
        ASSERT_TRUE(sari);
        EXPECT_EQ(accounts.SetDisplayName(sari->playerId, "budi sant\xd0\xbeso"), NameChange::Taken);
    }
    auto again = SqliteStorage::Open(options, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->EventCount(), 2);
    EXPECT_EQ(again->EventNames(), (std::vector<std::string>{"start", "CrossPromote"}));
    EXPECT_EQ(again->LatestMessage(), 2);
    EXPECT_EQ(again->AddMessage("{\"title\":\"three\"}"), 3) << "numbers go on where they stopped";
    EXPECT_EQ(again->AccountCount(), 2);
    int migrated = 0;
    for (const auto& l : lines) migrated += l.find("Migrated") != std::string::npos;
    EXPECT_EQ(migrated, 4) << "the second opening applies nothing";
    again.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

TEST(SqliteStorage, NamesThatPassForEachOtherHaveOneOwner) {
    StorageOptions options;
    options.location = ":memory:";
    options.nameKeys = LookAlikeKeys;
    std::string error;
    std::shared_ptr<ServerStorage> storage = SqliteStorage::Open(options, error);
    ASSERT_TRUE(storage) << error;
    ExpectOneOwnerPerLookAlike(storage);
}

TEST(SqliteStorage, AFileWithTwoAccountsOfLookAlikeNamesLeavesTheNameToTheOlder) {
    auto path = std::filesystem::temp_directory_path() / ("kv-storage-pairs-" + std::to_string(::getpid()) + ".sqlite");
    std::filesystem::remove(path);
    {
        // The file as the last release left it: every step it had recorded, one key a name.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
        std::string sql =
            "CREATE TABLE accounts(id TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '', name_key TEXT, created_ms INTEGER,"
            " ticket_gen INTEGER NOT NULL DEFAULT 0);"
            "CREATE UNIQUE INDEX accounts_name ON accounts(name_key) WHERE name_key IS NOT NULL;"
            "CREATE TABLE devices(device_key TEXT PRIMARY KEY, player_id TEXT NOT NULL);"
            "CREATE TABLE statistics(player_id TEXT NOT NULL, name TEXT NOT NULL, value INTEGER, PRIMARY KEY(player_id, name));"
            "CREATE TABLE events(id INTEGER PRIMARY KEY, received_ms INTEGER, device TEXT, event TEXT, body TEXT);"
            "CREATE TABLE messages(id INTEGER PRIMARY KEY AUTOINCREMENT, posted_ms INTEGER, data TEXT);"
            "CREATE TABLE schema_migrations(version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_ms INTEGER NOT NULL);"
            "INSERT INTO schema_migrations VALUES(1, 'accounts, devices, statistics, events and messages', 1),"
            " (2, 'ticket generations', 1), (3, 'look-alike name keys', 1);"
            "PRAGMA user_version = 1;" +
            std::string(kAccountsOfBefore) + ";";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    StorageOptions options;
    options.location = path.string();
    options.nameKeys = LookAlikeKeys;
    int unclaimed = 0;
    options.log = [&](ServerLogLevel, const std::string& line) { unclaimed += line.find("without the claim on it") != std::string::npos; };
    std::string error;
    std::shared_ptr<ServerStorage> storage = SqliteStorage::Open(options, error);
    ASSERT_TRUE(storage) << error;
    EXPECT_EQ(unclaimed, 2) << "the operator hears of each name that lost its claim";
    ExpectTheOlderAccountsKeepTheirNames(storage);
    storage.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

}  // namespace
}  // namespace kv::server
