#include "server/accounts/AccountStore.h"

#include "server/accounts/DisplayNameRules.h"
#include "server/accounts/SessionToken.h"
#include "server/common/SqlStatement.h"

#include <openssl/evp.h>

#include <cctype>

namespace kv::server {

namespace {

// Files from before look-alike keys kept names folded in ASCII only: each stored name gets its
// new key, the oldest account first; a later one whose name now looks like an older one's keeps
// its name and its logins, only not the claim on it.
bool MigrateNameKeys(sqlite3* db) {
    int version = 0;
    {
        Statement s(db, "PRAGMA user_version");
        if (s.Step() == SQLITE_ROW) version = static_cast<int>(s.Int(0));
    }
    if (version >= 1) return true;
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    std::vector<std::pair<std::string, std::string>> named;
    {
        Statement s(db, "SELECT id, display_name FROM accounts WHERE name_key IS NOT NULL ORDER BY created_ms, id");
        while (s.Step() == SQLITE_ROW) named.emplace_back(s.Text(0), s.Text(1));
    }
    bool ok = sqlite3_exec(db, "UPDATE accounts SET name_key = NULL", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const auto& [id, name] : named) {
        Statement s(db, "UPDATE accounts SET name_key = ? WHERE id = ?");
        s.Bind(1, NameKey(name));
        s.Bind(2, id);
        int rc = s.Step();
        ok = ok && (rc == SQLITE_DONE || rc == SQLITE_CONSTRAINT);
    }
    ok = ok && sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

std::string NewPlayerId() {
    std::string id = NewAccountSecret().substr(0, 16);
    for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

}  // namespace

std::string AccountStore::DeviceKey(const std::string& deviceId) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(deviceId.data(), deviceId.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::unique_ptr<AccountStore> AccountStore::Open(const std::filesystem::path& path, std::string& error) {
    sqlite3* db = OpenDatabase(path,
                               "CREATE TABLE IF NOT EXISTS accounts(id TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '',"
                               " name_key TEXT, created_ms INTEGER);"
                               "CREATE UNIQUE INDEX IF NOT EXISTS accounts_name ON accounts(name_key) WHERE name_key IS NOT NULL;"
                               "CREATE TABLE IF NOT EXISTS devices(device_key TEXT PRIMARY KEY, player_id TEXT NOT NULL);"
                               "CREATE TABLE IF NOT EXISTS statistics(player_id TEXT NOT NULL, name TEXT NOT NULL, value INTEGER,"
                               " PRIMARY KEY(player_id, name));",
                               error);
    if (!db) return nullptr;
    // Files from before ticket generations: every account starts at 0, so its tickets keep working.
    bool hasGeneration = false;
    {
        Statement columns(db, "SELECT 1 FROM pragma_table_info('accounts') WHERE name = 'ticket_gen'");
        hasGeneration = columns.Step() == SQLITE_ROW;
    }
    if (!hasGeneration &&
        sqlite3_exec(db, "ALTER TABLE accounts ADD COLUMN ticket_gen INTEGER NOT NULL DEFAULT 0", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
        error = sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    if (!MigrateNameKeys(db)) {
        error = std::string("the display names could not be given their new keys: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<AccountStore>(new AccountStore(db));
}

AccountStore::~AccountStore() { sqlite3_close(db_); }

std::optional<AccountRecord> AccountStore::LoginWithDevice(const std::string& deviceId, bool create) {
    std::string key = DeviceKey(deviceId);
    {
        Statement s(db_, "SELECT player_id FROM devices WHERE device_key = ?");
        s.Bind(1, key);
        if (s.Step() == SQLITE_ROW) return Find(s.Text(0));
    }
    if (!create) return std::nullopt;
    AccountRecord record{NewPlayerId(), "", true};
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    Statement account(db_, "INSERT INTO accounts(id, created_ms) VALUES(?, ?)");
    account.Bind(1, record.playerId);
    account.Bind(2, UnixMs());
    Statement device(db_, "INSERT INTO devices(device_key, player_id) VALUES(?, ?)");
    device.Bind(1, key);
    device.Bind(2, record.playerId);
    if (account.Step() != SQLITE_DONE || device.Step() != SQLITE_DONE) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return std::nullopt;
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    return record;
}

std::optional<AccountRecord> AccountStore::Find(const std::string& playerId) const {
    Statement s(db_, "SELECT id, display_name, ticket_gen FROM accounts WHERE id = ?");
    s.Bind(1, playerId);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return AccountRecord{s.Text(0), s.Text(1), false, s.Int(2)};
}

NameChange AccountStore::SetDisplayName(const std::string& playerId, const std::string& name) {
    Statement s(db_, "UPDATE accounts SET display_name = ?, name_key = ?, ticket_gen = ticket_gen + 1 WHERE id = ?");
    s.Bind(1, name);
    s.Bind(2, NameKey(name));
    s.Bind(3, playerId);
    int rc = s.Step();
    if (rc == SQLITE_CONSTRAINT) return NameChange::Taken;
    if (rc != SQLITE_DONE) return NameChange::Failed;
    return sqlite3_changes(db_) == 1 ? NameChange::Done : NameChange::NoAccount;
}

bool AccountStore::UnlinkDevice(const std::string& playerId, const std::string& deviceId) {
    Statement s(db_, "DELETE FROM devices WHERE device_key = ? AND player_id = ?");
    s.Bind(1, DeviceKey(deviceId));
    s.Bind(2, playerId);
    if (s.Step() != SQLITE_DONE || sqlite3_changes(db_) != 1) return false;
    Statement bump(db_, "UPDATE accounts SET ticket_gen = ticket_gen + 1 WHERE id = ?");
    bump.Bind(1, playerId);
    bump.Step();
    Statement release(db_,
                      "UPDATE accounts SET display_name = '', name_key = NULL WHERE id = ?"
                      " AND NOT EXISTS (SELECT 1 FROM devices WHERE player_id = ?)");
    release.Bind(1, playerId);
    release.Bind(2, playerId);
    release.Step();
    return true;
}

bool AccountStore::UpdateStatistics(const std::string& playerId, const std::vector<std::pair<std::string, int64_t>>& values) {
    if (!Find(playerId)) return false;
    for (const auto& [name, value] : values) {
        Statement s(db_, "INSERT INTO statistics(player_id, name, value) VALUES(?, ?, ?)"
                         " ON CONFLICT(player_id, name) DO UPDATE SET value = excluded.value");
        s.Bind(1, playerId);
        s.Bind(2, name);
        s.Bind(3, value);
        if (s.Step() != SQLITE_DONE) return false;
    }
    return true;
}

std::vector<std::pair<std::string, int64_t>> AccountStore::Statistics(const std::string& playerId) const {
    Statement s(db_, "SELECT name, value FROM statistics WHERE player_id = ? ORDER BY name");
    s.Bind(1, playerId);
    std::vector<std::pair<std::string, int64_t>> out;
    while (s.Step() == SQLITE_ROW) out.emplace_back(s.Text(0), s.Int(1));
    return out;
}

int64_t AccountStore::AccountCount() const {
    Statement s(db_, "SELECT COUNT(*) FROM accounts");
    return s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

}  // namespace kv::server
