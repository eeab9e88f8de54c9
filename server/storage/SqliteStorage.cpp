/*
 * Keeps the server's state in a SQLite file through two connections: db_, used under lock_, for
 * accounts, devices, names and statistics, and events_, used under EventsLock(), for analytics
 * events and messages. Opening brings the schema up to date on the first connection before the
 * second one is made, so the calls find every table and column in place. A call that reads or
 * writes takes its lock first and holds it until it returns, because a transaction and the change
 * counters belong to the connection, not to the thread. Writes of several rows run between BEGIN
 * and COMMIT and roll back when a row is refused.
 */
#include "server/storage/SqliteStorage.h"

#include "server/common/SqlStatement.h"
#include "server/storage/Migrations.h"

namespace kv::server {

namespace {

// Runs one or more statements that return nothing of interest, stopping at the first that fails;
// the ones before it stay done unless a transaction surrounds them. The message is allocated by
// SQLite, so it is copied into `error` before it is freed, and freeing a null one does nothing.
bool SqliteRun(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// An empty key holds nothing: it stays NULL, which no unique index compares.
constexpr const char* kSqliteSetNameKeys =
    "UPDATE accounts SET name_key = NULLIF(?1, ''), name_key_upper_after = NULLIF(?2, ''),"
    " name_key_upper_before = NULLIF(?3, '') WHERE id = ?4";

// What each migration step gets: the connection to change, and the options for their name keys and
// log. It holds a reference, so the options must outlive the run.
struct SqliteSchema {
    sqlite3* db;
    const StorageOptions& options;
};

// Files made before the ledger already hold the first steps: each step looks before it changes.
std::vector<Migration<SqliteSchema>> SqliteSteps() {
    return {
        {1, "accounts, devices, statistics, events and messages",
         [](SqliteSchema& s, std::string& error) {
             // The name index covers only rows with a key, so any number of unnamed accounts can
             // exist side by side. Messages use AUTOINCREMENT, which never hands out a number
             // twice even if the highest row is deleted; pollers depend on that.
             return SqliteRun(s.db,
                              "CREATE TABLE IF NOT EXISTS accounts(id TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '',"
                              " name_key TEXT, created_ms INTEGER);"
                              "CREATE UNIQUE INDEX IF NOT EXISTS accounts_name ON accounts(name_key) WHERE name_key IS NOT NULL;"
                              "CREATE TABLE IF NOT EXISTS devices(device_key TEXT PRIMARY KEY, player_id TEXT NOT NULL);"
                              "CREATE TABLE IF NOT EXISTS statistics(player_id TEXT NOT NULL, name TEXT NOT NULL, value INTEGER,"
                              " PRIMARY KEY(player_id, name));"
                              "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, received_ms INTEGER, device TEXT,"
                              " event TEXT, body TEXT);"
                              "CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY AUTOINCREMENT, posted_ms INTEGER,"
                              " data TEXT);",
                              error);
         }},
        // Files from before ticket generations: every account starts at 0, so its tickets keep working.
        {2, "ticket generations",
         [](SqliteSchema& s, std::string& error) {
             // SQLite's ADD COLUMN has no IF NOT EXISTS and fails on a column that is already
             // there, so the table is asked first.
             Statement columns(s.db, "SELECT 1 FROM pragma_table_info('accounts') WHERE name = 'ticket_gen'");
             if (columns.Step() == SQLITE_ROW) return true;
             return SqliteRun(s.db, "ALTER TABLE accounts ADD COLUMN ticket_gen INTEGER NOT NULL DEFAULT 0", error);
         }},
        // Files from before look-alike keys kept names folded in ASCII only (user_version 0): each
        // stored name gets its new key, the oldest account first; a later one whose name now looks
        // like an older one's keeps its name and its logins, only not the claim on it.
        {3, "look-alike name keys",
         [](SqliteSchema& s, std::string& error) {
             {
                 Statement version(s.db, "PRAGMA user_version");
                 if (version.Step() == SQLITE_ROW && version.Int(0) >= 1) return true;
             }
             // The list is read in full before anything is written, because the updates below
             // change name_key, the very column this query filters on.
             std::vector<std::pair<std::string, std::string>> named;
             {
                 Statement q(s.db, "SELECT id, display_name FROM accounts WHERE name_key IS NOT NULL ORDER BY created_ms, id");
                 while (q.Step() == SQLITE_ROW) named.emplace_back(q.Text(0), q.Text(1));
             }
             // All old keys go before the first new one is set. Otherwise an older account's new
             // key could clash with the old key of a younger account not yet reached, and the
             // older one would lose its claim.
             if (!SqliteRun(s.db, "UPDATE accounts SET name_key = NULL", error)) return false;
             for (const auto& [id, name] : named) {
                 Statement u(s.db, "UPDATE accounts SET name_key = ? WHERE id = ?");
                 // Only the first of the three keys is stored here, as the columns for the other
                 // two come with step 4. Without a key function the name itself serves as the key.
                 u.Bind(1, s.options.nameKeys ? s.options.nameKeys(name)[0] : name);
                 u.Bind(2, id);
                 int rc = u.Step();
                 // A constraint failure is an expected outcome: an older account already holds
                 // this key, so this row's key stays NULL. SQLite undoes only the refused
                 // statement, and the loop goes on.
                 if (rc != SQLITE_DONE && rc != SQLITE_CONSTRAINT) {
                     error = sqlite3_errmsg(s.db);
                     return false;
                 }
             }
             // Marks the file as re-keyed, which is what the check at the top of this step looks
             // for.
             return SqliteRun(s.db, "PRAGMA user_version = 1", error);
         }},
        // One key alone let a capital I, which the skeleton reads as an l, keep "IVAN" apart from
        // "ivan": each name gets its keys in all three forms, each form unique, the oldest account
        // first; a later one whose name now looks like an older one's keeps it, not the claim on it.
        {4, "look-alike name keys in three forms",
         [](SqliteSchema& s, std::string& error) {
             // Accounts that lost their claim in step 3 have a NULL name_key, so they are not
             // listed and get no key here either.
             std::vector<std::pair<std::string, std::string>> named;
             {
                 Statement q(s.db, "SELECT id, display_name FROM accounts WHERE name_key IS NOT NULL ORDER BY created_ms, id");
                 while (q.Step() == SQLITE_ROW) named.emplace_back(q.Text(0), q.Text(1));
             }
             // The unique indexes must exist before the loop below, since their refusal is how a
             // clash between two names is found.
             if (!SqliteRun(s.db,
                            "UPDATE accounts SET name_key = NULL;"
                            "ALTER TABLE accounts ADD COLUMN name_key_upper_after TEXT;"
                            "ALTER TABLE accounts ADD COLUMN name_key_upper_before TEXT;"
                            "CREATE UNIQUE INDEX accounts_name_upper_after ON accounts(name_key_upper_after)"
                            " WHERE name_key_upper_after IS NOT NULL;"
                            "CREATE UNIQUE INDEX accounts_name_upper_before ON accounts(name_key_upper_before)"
                            " WHERE name_key_upper_before IS NOT NULL;",
                            error))
                 return false;
             for (const auto& [id, name] : named) {
                 // Without a key function the name fills the first form only, and the other two
                 // columns stay NULL.
                 NameKeys keys = s.options.nameKeys ? s.options.nameKeys(name) : NameKeys{name, "", ""};
                 // All three keys go in with one UPDATE, so a clash in any form refuses them all.
                 // If an older account holds only the second key, the first and third are not
                 // stored either, and the account is left with no claim at all.
                 Statement u(s.db, kSqliteSetNameKeys);
                 for (int i = 0; i < 3; ++i) u.Bind(i + 1, keys[static_cast<std::size_t>(i)]);
                 u.Bind(4, id);
                 int rc = u.Step();
                 if (rc == SQLITE_CONSTRAINT && s.options.log)
                     s.options.log(ServerLogLevel::Warning, "[Server] Account " + id + " keeps its name \"" + name +
                                                                "\" without the claim on it: an older account's name looks the same");
                 // A clash is reported above and passed over; any other result stops the step with
                 // an error.
                 if (rc != SQLITE_DONE && rc != SQLITE_CONSTRAINT) {
                     error = sqlite3_errmsg(s.db);
                     return false;
                 }
             }
             return true;
         }},
    };
}

}  // namespace

// Opens the file, migrates it, then opens the connection for events. Until the storage object
// takes both handles over at the end, each failing path has to close the ones already open.
std::unique_ptr<SqliteStorage> SqliteStorage::Open(const StorageOptions& options, std::string& error) {
    // The ledger table is created while opening, not by a migration, because the ledger has to be
    // readable before it is known which steps are due.
    sqlite3* db = OpenDatabase(options.location,
                               "CREATE TABLE IF NOT EXISTS schema_migrations(version INTEGER PRIMARY KEY, name TEXT NOT NULL,"
                               " applied_ms INTEGER NOT NULL);",
                               error);
    if (!db) return nullptr;
    SqliteSchema schema{db, options};
    MigrationLedger<SqliteSchema> ledger;
    ledger.applied = [db] {
        std::set<int> out;
        Statement s(db, "SELECT version FROM schema_migrations");
        while (s.Step() == SQLITE_ROW) out.insert(static_cast<int>(s.Int(0)));
        return out;
    };
    // Error texts of BEGIN, COMMIT and ROLLBACK land here and are dropped; the callbacks report
    // only success or failure. They capture this variable by reference, so the ledger must not
    // outlive this function.
    std::string ignored;
    // IMMEDIATE takes the write lock at once, not at the first write, so two processes opening the
    // same file cannot both be inside a migration transaction.
    ledger.begin = [db, &ignored] { return SqliteRun(db, "BEGIN IMMEDIATE", ignored); };
    // The version is the table's primary key, so recording one a second time fails instead of
    // adding another row.
    ledger.record = [db](int version, const char* name) {
        Statement s(db, "INSERT INTO schema_migrations(version, name, applied_ms) VALUES(?, ?, ?)");
        s.Bind(1, static_cast<int64_t>(version));
        s.Bind(2, std::string(name));
        s.Bind(3, UnixMs());
        return s.Step() == SQLITE_DONE;
    };
    ledger.commit = [db, &ignored] { return SqliteRun(db, "COMMIT", ignored); };
    ledger.rollback = [db, &ignored] { SqliteRun(db, "ROLLBACK", ignored); };
    auto log = options.log;
    std::string where = "SQLite file " + options.location;
    if (!ApplyMigrations(schema, SqliteSteps(), ledger, error, [&](const std::string& step) {
            if (log) log(ServerLogLevel::Info, "[Server] Migrated " + where + " to " + step);
        })) {
        sqlite3_close(db);
        return nullptr;
    }
    // ":memory:" would open a second, empty database: there one connection does both.
    sqlite3* events = db;
    if (options.location != ":memory:") {
        // Opened only after the migrations, so the events and messages tables are there when this
        // connection first uses them.
        events = OpenDatabase(options.location, "", error);
        if (!events) {
            sqlite3_close(db);
            return nullptr;
        }
    }
    return std::unique_ptr<SqliteStorage>(new SqliteStorage(db, events, where));
}

// With ":memory:" both members are the same handle, which must be closed just once.
SqliteStorage::~SqliteStorage() {
    if (events_ != db_) sqlite3_close(events_);
    sqlite3_close(db_);
}

std::vector<int> SqliteStorage::migrations() {
    std::lock_guard guard(lock_);
    std::vector<int> out;
    Statement s(db_, "SELECT version FROM schema_migrations ORDER BY version");
    while (s.Step() == SQLITE_ROW) out.push_back(static_cast<int>(s.Int(0)));
    return out;
}

// The lock is held from the lookup to the commit, so two threads logging in with one new device
// cannot both miss it and both create an account. Against another process on the same file, the
// primary key on device_key refuses the second link.
std::optional<AccountRecord> SqliteStorage::LoginWithDevice(const std::string& deviceKey, bool create,
                                                            const std::string& newPlayerId) {
    std::lock_guard guard(lock_);
    {
        Statement s(db_, "SELECT player_id FROM devices WHERE device_key = ?");
        s.Bind(1, deviceKey);
        // Uses FindLocked because Find would take lock_ again.
        if (s.Step() == SQLITE_ROW) return FindLocked(s.Text(0));
    }
    if (!create) return std::nullopt;
    // The ticket generation is left at 0, which is also the column's default, so the record
    // matches the new row without reading it back.
    AccountRecord record{newPlayerId, "", true};
    std::string ignored;
    if (!SqliteRun(db_, "BEGIN", ignored)) return std::nullopt;
    Statement account(db_, "INSERT INTO accounts(id, created_ms) VALUES(?, ?)");
    account.Bind(1, record.playerId);
    account.Bind(2, UnixMs());
    Statement device(db_, "INSERT INTO devices(device_key, player_id) VALUES(?, ?)");
    device.Bind(1, deviceKey);
    device.Bind(2, record.playerId);
    // The account row comes first, and the device row is not tried if it fails. If the device row
    // is refused, the rollback removes the account too, so no account is left that nobody can log
    // in to.
    if (account.Step() != SQLITE_DONE || device.Step() != SQLITE_DONE) {
        SqliteRun(db_, "ROLLBACK", ignored);
        return std::nullopt;
    }
    // A failed COMMIT can leave the transaction open, and the next BEGIN on this connection would
    // then fail; the rollback ends it.
    if (!SqliteRun(db_, "COMMIT", ignored)) {
        SqliteRun(db_, "ROLLBACK", ignored);
        return std::nullopt;
    }
    return record;
}

std::optional<AccountRecord> SqliteStorage::Find(const std::string& playerId) {
    std::lock_guard guard(lock_);
    return FindLocked(playerId);
}

// The caller must hold lock_. `created` is false here, since only the login that makes an account
// sets it.
std::optional<AccountRecord> SqliteStorage::FindLocked(const std::string& playerId) {
    Statement s(db_, "SELECT id, display_name, ticket_gen FROM accounts WHERE id = ?");
    s.Bind(1, playerId);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return AccountRecord{s.Text(0), s.Text(1), false, s.Int(2)};
}

// One UPDATE changes the name, its keys and the ticket generation together, so a refused name
// changes nothing: an account at generation 4 goes to 5 on Done and stays at 4 on Taken. An
// account's own row does not clash with itself, so registering the same name again is Done and
// still moves the generation on.
NameChange SqliteStorage::SetDisplayName(const std::string& playerId, const std::string& name, const NameKeys& keys) {
    std::lock_guard guard(lock_);
    Statement s(db_,
                "UPDATE accounts SET display_name = ?1, name_key = NULLIF(?2, ''), name_key_upper_after = NULLIF(?3, ''),"
                " name_key_upper_before = NULLIF(?4, ''), ticket_gen = ticket_gen + 1 WHERE id = ?5");
    s.Bind(1, name);
    // SQL parameters count from 1 and the name is ?1, so keys[0] to keys[2] go to ?2 to ?4.
    for (int i = 0; i < 3; ++i) s.Bind(i + 2, keys[static_cast<std::size_t>(i)]);
    s.Bind(5, playerId);
    int rc = s.Step();
    if (rc == SQLITE_CONSTRAINT) return NameChange::Taken;
    if (rc != SQLITE_DONE) return NameChange::Failed;
    // An UPDATE that matches no row still ends with SQLITE_DONE, so only the change count tells a
    // missing account apart.
    return sqlite3_changes(db_) == 1 ? NameChange::Done : NameChange::NoAccount;
}

// Deletes the link, moves the generation on and gives the name up if no device is left, all in one
// transaction. With two devices at generation 4, unlinking one gives 5 and keeps the name;
// unlinking the other gives 6 and clears the name and its keys.
bool SqliteStorage::UnlinkDevice(const std::string& playerId, const std::string& deviceKey) {
    std::lock_guard guard(lock_);
    std::string ignored;
    if (!SqliteRun(db_, "BEGIN", ignored)) return false;
    Statement s(db_, "DELETE FROM devices WHERE device_key = ? AND player_id = ?");
    s.Bind(1, deviceKey);
    s.Bind(2, playerId);
    // The count is 0 when the device is unknown or linked to another account, and it must be read
    // before the next UPDATE replaces it.
    if (s.Step() != SQLITE_DONE || sqlite3_changes(db_) != 1) {
        SqliteRun(db_, "ROLLBACK", ignored);
        return false;
    }
    Statement bump(db_, "UPDATE accounts SET ticket_gen = ticket_gen + 1 WHERE id = ?");
    bump.Bind(1, playerId);
    // Must run after the DELETE: its NOT EXISTS looks at the links that remain, and the one just
    // removed would otherwise keep the name held.
    Statement release(db_,
                      "UPDATE accounts SET display_name = '', name_key = NULL, name_key_upper_after = NULL,"
                      " name_key_upper_before = NULL WHERE id = ? AND NOT EXISTS (SELECT 1 FROM devices WHERE player_id = ?)");
    release.Bind(1, playerId);
    release.Bind(2, playerId);
    // The steps run left to right and stop at the first failure; the rollback then restores the
    // device link as well.
    if (bump.Step() != SQLITE_DONE || release.Step() != SQLITE_DONE || !SqliteRun(db_, "COMMIT", ignored)) {
        SqliteRun(db_, "ROLLBACK", ignored);
        return false;
    }
    return true;
}

bool SqliteStorage::UpdateStatistics(const std::string& playerId, const std::vector<std::pair<std::string, int64_t>>& values) {
    std::lock_guard guard(lock_);
    // The statistics table has no foreign key to accounts, so without this check values could be
    // stored for a player who does not exist.
    if (!FindLocked(playerId)) return false;
    std::string ignored;
    if (!SqliteRun(db_, "BEGIN", ignored)) return false;
    for (const auto& [name, value] : values) {
        // Replaces a stored value and does not add to it: 3 followed by 5 leaves 5. If a name
        // occurs twice in the batch, the later value wins; statistics not named keep theirs.
        Statement s(db_, "INSERT INTO statistics(player_id, name, value) VALUES(?, ?, ?)"
                         " ON CONFLICT(player_id, name) DO UPDATE SET value = excluded.value");
        s.Bind(1, playerId);
        s.Bind(2, name);
        s.Bind(3, value);
        if (s.Step() != SQLITE_DONE) {
            SqliteRun(db_, "ROLLBACK", ignored);
            return false;
        }
    }
    return SqliteRun(db_, "COMMIT", ignored);
}

// An unknown account gives an empty list, the same as an account without statistics.
std::vector<std::pair<std::string, int64_t>> SqliteStorage::Statistics(const std::string& playerId) {
    std::lock_guard guard(lock_);
    Statement s(db_, "SELECT name, value FROM statistics WHERE player_id = ? ORDER BY name");
    s.Bind(1, playerId);
    std::vector<std::pair<std::string, int64_t>> out;
    while (s.Step() == SQLITE_ROW) out.emplace_back(s.Text(0), s.Int(1));
    return out;
}

int64_t SqliteStorage::AccountCount() {
    std::lock_guard guard(lock_);
    Statement s(db_, "SELECT COUNT(*) FROM accounts");
    return s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

// One transaction for the batch spares a commit per event and makes it all or none: if the third
// of five events fails, the first two are rolled back.
bool SqliteStorage::AddEvents(const std::string& device, const std::vector<AnalyticsEvent>& events) {
    std::lock_guard guard(EventsLock());
    std::string ignored;
    if (!SqliteRun(events_, "BEGIN", ignored)) return false;
    // The whole batch shares one time, so the order inside it can be read only from the row ids.
    int64_t now = UnixMs();
    for (const auto& [event, json] : events) {
        Statement s(events_, "INSERT INTO events(received_ms, device, event, body) VALUES(?, ?, ?, ?)");
        s.Bind(1, now);
        s.Bind(2, device);
        s.Bind(3, event);
        s.Bind(4, json);
        if (s.Step() != SQLITE_DONE) {
            SqliteRun(events_, "ROLLBACK", ignored);
            return false;
        }
    }
    return SqliteRun(events_, "COMMIT", ignored);
}

int64_t SqliteStorage::EventCount() {
    std::lock_guard guard(EventsLock());
    Statement s(events_, "SELECT COUNT(*) FROM events");
    return s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

// Gives one entry per stored event, so a name comes back as often as it was sent.
std::vector<std::string> SqliteStorage::EventNames() {
    std::lock_guard guard(EventsLock());
    Statement s(events_, "SELECT event FROM events ORDER BY id");
    std::vector<std::string> out;
    while (s.Step() == SQLITE_ROW) out.push_back(s.Text(0));
    return out;
}

// Runs outside an explicit transaction, so the message is committed when Step returns. Row ids
// start at 1 here, which leaves 0 free to mean failure.
int64_t SqliteStorage::AddMessage(const std::string& json) {
    std::lock_guard guard(EventsLock());
    Statement s(events_, "INSERT INTO messages(posted_ms, data) VALUES(?, ?)");
    s.Bind(1, UnixMs());
    s.Bind(2, json);
    if (s.Step() != SQLITE_DONE) return 0;
    // The last row id belongs to the connection, and an event stored on it would change the value,
    // so it is read under the same lock as the insert.
    return sqlite3_last_insert_rowid(events_);
}

// `id` itself is left out, so a poller passes the last number it saw. With messages 1 to 5, asking
// after 2 with limit 2 gives 3 and 4, and asking after 4 gives 5.
std::vector<StoredMessage> SqliteStorage::MessagesAfter(int64_t id, int limit) {
    std::lock_guard guard(EventsLock());
    Statement s(events_, "SELECT id, data FROM messages WHERE id > ? ORDER BY id LIMIT ?");
    s.Bind(1, id);
    s.Bind(2, static_cast<int64_t>(limit));
    std::vector<StoredMessage> out;
    while (s.Step() == SQLITE_ROW) out.push_back({s.Int(0), s.Text(1)});
    return out;
}

int64_t SqliteStorage::LatestMessage() {
    std::lock_guard guard(EventsLock());
    // MAX over an empty table is NULL; COALESCE turns it into 0, which as a starting point for
    // MessagesAfter brings the first message too.
    Statement s(events_, "SELECT COALESCE(MAX(id), 0) FROM messages");
    return s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

}  // namespace kv::server
