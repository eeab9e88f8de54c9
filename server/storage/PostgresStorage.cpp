#include "server/storage/PostgresStorage.h"

#include "server/common/SqlStatement.h"
#include "server/storage/Migrations.h"
#include "server/storage/PostgresPool.h"

#include <pqxx/pqxx>

#include <tuple>

namespace kv::server {

namespace {

// One server at a time migrates (an advisory lock's key).
constexpr int64_t kMigrationLock = 0x4b56'0001;

struct PostgresSchema {
    pqxx::connection& connection;
    const StorageOptions& options;
    std::optional<pqxx::work> work;
};

// A name's keys, unless another account holds one of them (asked first: a failed statement would
// end the migration's transaction). An empty key holds nothing: it stays NULL, which no unique
// index compares.
constexpr const char* kPostgresClaimNameKeys =
    "UPDATE accounts SET name_key = NULLIF($1, ''), name_key_upper_after = NULLIF($2, ''),"
    " name_key_upper_before = NULLIF($3, '') WHERE id = $4 AND NOT EXISTS (SELECT 1 FROM accounts o WHERE o.id <> $4"
    " AND (o.name_key = NULLIF($1, '') OR o.name_key_upper_after = NULLIF($2, '') OR o.name_key_upper_before = NULLIF($3, '')))";

std::vector<Migration<PostgresSchema>> PostgresSteps() {
    return {
        {1, "accounts, devices, statistics, events and messages",
         [](PostgresSchema& s, std::string&) {
             s.work->exec(
                 "CREATE TABLE accounts(id TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '', name_key TEXT,"
                 " created_ms BIGINT NOT NULL, ticket_gen BIGINT NOT NULL DEFAULT 0);"
                 "CREATE UNIQUE INDEX accounts_name ON accounts(name_key) WHERE name_key IS NOT NULL;"
                 "CREATE TABLE devices(device_key TEXT PRIMARY KEY,"
                 " player_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE);"
                 "CREATE INDEX devices_player ON devices(player_id);"
                 "CREATE TABLE statistics(player_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                 " name TEXT NOT NULL, value BIGINT NOT NULL, PRIMARY KEY(player_id, name));"
                 "CREATE TABLE events(id BIGSERIAL PRIMARY KEY, received_ms BIGINT NOT NULL, device TEXT NOT NULL,"
                 " event TEXT NOT NULL, body TEXT NOT NULL);"
                 "CREATE TABLE messages(id BIGSERIAL PRIMARY KEY, posted_ms BIGINT NOT NULL, data TEXT NOT NULL);");
             return true;
         }},
        // One key alone let a capital I, which the skeleton reads as an l, keep "IVAN" apart from
        // "ivan": each name gets its keys in all three forms, each form unique, the oldest account
        // first; a later one whose name now looks like an older one's keeps it, not the claim on it.
        {2, "look-alike name keys in three forms",
         [](PostgresSchema& s, std::string&) {
             std::vector<std::pair<std::string, std::string>> named;
             for (const auto& row :
                  s.work->exec("SELECT id, display_name FROM accounts WHERE name_key IS NOT NULL ORDER BY created_ms, id"))
                 named.emplace_back(row[0].as<std::string>(), row[1].as<std::string>());
             s.work->exec(
                 "UPDATE accounts SET name_key = NULL;"
                 "ALTER TABLE accounts ADD COLUMN name_key_upper_after TEXT, ADD COLUMN name_key_upper_before TEXT;"
                 "CREATE UNIQUE INDEX accounts_name_upper_after ON accounts(name_key_upper_after)"
                 " WHERE name_key_upper_after IS NOT NULL;"
                 "CREATE UNIQUE INDEX accounts_name_upper_before ON accounts(name_key_upper_before)"
                 " WHERE name_key_upper_before IS NOT NULL;");
             for (const auto& [id, name] : named) {
                 NameKeys keys = s.options.nameKeys ? s.options.nameKeys(name) : NameKeys{name, "", ""};
                 bool claimed = s.work->exec_params(kPostgresClaimNameKeys, keys[0], keys[1], keys[2], id).affected_rows() == 1;
                 if (!claimed && s.options.log)
                     s.options.log(ServerLogLevel::Warning, "[Server] Account " + id + " keeps its name \"" + name +
                                                            "\" without the claim on it: an older account's name looks the same");
             }
             return true;
         }},
    };
}

void PreparePostgres(pqxx::connection& c) {
    c.prepare("device",
              "SELECT a.id, a.display_name, a.ticket_gen FROM devices d JOIN accounts a ON a.id = d.player_id"
              " WHERE d.device_key = $1");
    c.prepare("account", "SELECT id, display_name, ticket_gen FROM accounts WHERE id = $1");
    c.prepare("account_lock", "SELECT 1 FROM accounts WHERE id = $1 FOR UPDATE");
    c.prepare("account_new", "INSERT INTO accounts(id, created_ms) VALUES($1, $2)");
    c.prepare("device_new", "INSERT INTO devices(device_key, player_id) VALUES($1, $2) ON CONFLICT (device_key) DO NOTHING");
    c.prepare("rename",
              "UPDATE accounts SET display_name = $1, name_key = NULLIF($2, ''), name_key_upper_after = NULLIF($3, ''),"
              " name_key_upper_before = NULLIF($4, ''), ticket_gen = ticket_gen + 1 WHERE id = $5");
    c.prepare("unlink", "DELETE FROM devices WHERE device_key = $1 AND player_id = $2");
    c.prepare("generation", "UPDATE accounts SET ticket_gen = ticket_gen + 1 WHERE id = $1");
    c.prepare("release",
              "UPDATE accounts SET display_name = '', name_key = NULL, name_key_upper_after = NULL,"
              " name_key_upper_before = NULL WHERE id = $1"
              " AND NOT EXISTS (SELECT 1 FROM devices WHERE player_id = $1)");
    c.prepare("statistic",
              "INSERT INTO statistics(player_id, name, value) VALUES($1, $2, $3)"
              " ON CONFLICT (player_id, name) DO UPDATE SET value = excluded.value");
    c.prepare("statistics", "SELECT name, value FROM statistics WHERE player_id = $1 ORDER BY name");
    c.prepare("accounts", "SELECT COUNT(*) FROM accounts");
    c.prepare("events", "SELECT COUNT(*) FROM events");
    c.prepare("event_names", "SELECT event FROM events ORDER BY id");
    c.prepare("message_turn", "SELECT pg_advisory_xact_lock($1)");
    c.prepare("message_new", "INSERT INTO messages(posted_ms, data) VALUES($1, $2) RETURNING id");
    c.prepare("messages", "SELECT id, data FROM messages WHERE id > $1 ORDER BY id LIMIT $2");
    c.prepare("message_latest", "SELECT COALESCE(MAX(id), 0) FROM messages");
}

bool MigratePostgres(const StorageOptions& options, const std::string& where, std::string& error) {
    pqxx::connection connection(options.location);
    pqxx::nontransaction(connection).exec("SELECT pg_advisory_lock(" + std::to_string(kMigrationLock) + ")");
    PostgresSchema schema{connection, options, std::nullopt};
    MigrationLedger<PostgresSchema> ledger;
    ledger.applied = [&] {
        pqxx::work w(connection);
        w.exec(std::string("CREATE TABLE IF NOT EXISTS ") + kMigrationLedger +
               "(version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_ms BIGINT NOT NULL)");
        std::set<int> out;
        for (const auto& row : w.exec(std::string("SELECT version FROM ") + kMigrationLedger)) out.insert(row[0].as<int>());
        w.commit();
        return out;
    };
    ledger.begin = [&] {
        schema.work.emplace(connection);
        return true;
    };
    ledger.record = [&](int version, const char* name) {
        schema.work->exec_params(std::string("INSERT INTO ") + kMigrationLedger + "(version, name, applied_ms) VALUES($1, $2, $3)",
                                 version, std::string(name), UnixMs());
        return true;
    };
    ledger.commit = [&] {
        schema.work->commit();
        schema.work.reset();
        return true;
    };
    ledger.rollback = [&] { schema.work.reset(); };
    bool ok = false;
    try {
        ok = ApplyMigrations(schema, PostgresSteps(), ledger, error, [&](const std::string& step) {
            if (options.log) options.log(ServerLogLevel::Info, "[Server] Migrated " + where + " to " + step);
        });
    } catch (const std::exception& e) {
        schema.work.reset();
        error = e.what();
    }
    pqxx::nontransaction(connection).exec("SELECT pg_advisory_unlock(" + std::to_string(kMigrationLock) + ")");
    return ok;
}

// A database that does not answer must not hold a server's threads for ever: libpq waits without
// end for a connection unless told otherwise.
std::string WithConnectTimeout(const std::string& url) {
    if (url.find("connect_timeout=") != std::string::npos) return url;
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "connect_timeout=5";
}

}  // namespace

std::string PostgresStorage::Redacted(const std::string& url) {
    std::string out = url;
    std::size_t scheme = out.find("://");
    if (scheme != std::string::npos) {
        std::size_t start = scheme + 3;
        std::size_t slash = out.find_first_of("/?", start);
        std::size_t at = out.rfind('@', slash == std::string::npos ? std::string::npos : slash);
        if (at != std::string::npos && at >= start) {
            std::size_t colon = out.find(':', start);
            if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
        }
    }
    for (std::size_t at = out.find("password="); at != std::string::npos; at = out.find("password=", at + 1)) {
        if (at > 0 && out[at - 1] != '?' && out[at - 1] != '&') continue;
        std::size_t end = out.find('&', at);
        out.replace(at + 9, (end == std::string::npos ? out.size() : end) - at - 9, "***");
    }
    return out;
}

PostgresStorage::PostgresStorage(const StorageOptions& options, std::unique_ptr<PostgresPool> pool)
    : pool_(std::move(pool)), log_(options.log), where_("PostgreSQL " + Redacted(options.location)) {}

PostgresStorage::~PostgresStorage() = default;

std::unique_ptr<PostgresStorage> PostgresStorage::Open(const StorageOptions& options, std::string& error) {
    std::string where = "PostgreSQL " + Redacted(options.location);
    try {
        StorageOptions reached = options;
        reached.location = WithConnectTimeout(options.location);
        if (!MigratePostgres(reached, where, error)) return nullptr;
        auto pool = std::make_unique<PostgresPool>(reached.location, options.poolSize, PreparePostgres);
        auto storage = std::unique_ptr<PostgresStorage>(new PostgresStorage(options, std::move(pool)));
        storage->pool_->Acquire();  // one connection ready, and the statements known to be good
        return storage;
    } catch (const std::exception& e) {
        // libpq's messages name the host and the user, never the password.
        error = e.what();
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        return nullptr;
    }
}

template <class F, class R>
R PostgresStorage::Run(const char* what, R failed, F&& work) {
    // A connection that broke (the database restarted) is dropped; the call is tried once more on
    // a fresh one. Any other failure is the answer.
    for (int attempt = 0;; ++attempt) {
        try {
            auto lease = pool_->Acquire();
            return work(*lease);
        } catch (const pqxx::broken_connection& e) {
            if (attempt == 0) continue;
            if (log_) log_(ServerLogLevel::Error, std::string("[Server] ") + where_ + " cannot be reached (" + what + "): " + e.what());
        } catch (const pqxx::in_doubt_error& e) {
            if (log_) log_(ServerLogLevel::Error, std::string("[Server] ") + where_ + ": " + what + " may or may not be stored: " + e.what());
        } catch (const std::exception& e) {
            if (log_) log_(ServerLogLevel::Error, std::string("[Server] ") + where_ + " refused " + what + ": " + e.what());
        }
        return failed;
    }
}

template <class F>
auto PostgresStorage::Ask(const char* what, F&& work) -> decltype(work(std::declval<pqxx::connection&>())) {
    using R = decltype(work(std::declval<pqxx::connection&>()));
    auto answer = Run(what, std::optional<R>(), [&](pqxx::connection& c) { return std::optional<R>(work(c)); });
    if (!answer) throw StorageUnavailable(where_ + " cannot answer " + what);
    return std::move(*answer);
}

std::optional<AccountRecord> PostgresStorage::LoginWithDevice(const std::string& deviceKey, bool create,
                                                              const std::string& newPlayerId) {
    return Ask("a login", [&](pqxx::connection& c) -> std::optional<AccountRecord> {
        // Reads that are one statement go without BEGIN and COMMIT: one round trip.
        auto find = [&]() -> std::optional<AccountRecord> {
            pqxx::nontransaction n(c);
            pqxx::result a = n.exec_prepared("device", deviceKey);
            if (a.empty()) return std::nullopt;
            return AccountRecord{a[0][0].as<std::string>(), a[0][1].as<std::string>(), false, a[0][2].as<int64_t>()};
        };
        if (auto found = find()) return found;
        if (!create) return std::nullopt;
        pqxx::work w(c);
        w.exec_prepared("account_new", newPlayerId, UnixMs());
        if (w.exec_prepared("device_new", deviceKey, newPlayerId).affected_rows() == 1) {
            w.commit();
            return AccountRecord{newPlayerId, "", true, 0};
        }
        // Another server linked this device a moment ago: its account is the one.
        w.abort();
        return find();
    });
}

std::optional<AccountRecord> PostgresStorage::Find(const std::string& playerId) {
    return Ask("an account look-up", [&](pqxx::connection& c) -> std::optional<AccountRecord> {
        pqxx::nontransaction r(c);
        pqxx::result a = r.exec_prepared("account", playerId);
        if (a.empty()) return std::nullopt;
        return AccountRecord{a[0][0].as<std::string>(), a[0][1].as<std::string>(), false, a[0][2].as<int64_t>()};
    });
}

NameChange PostgresStorage::SetDisplayName(const std::string& playerId, const std::string& name, const NameKeys& keys) {
    return Run("a rename", NameChange::Failed, [&](pqxx::connection& c) {
        pqxx::work w(c);
        try {
            auto changed = w.exec_prepared("rename", name, keys[0], keys[1], keys[2], playerId).affected_rows();
            w.commit();
            return changed == 1 ? NameChange::Done : NameChange::NoAccount;
        } catch (const pqxx::unique_violation&) {
            return NameChange::Taken;
        }
    });
}

bool PostgresStorage::UnlinkDevice(const std::string& playerId, const std::string& deviceKey) {
    return Ask("an unlink", [&](pqxx::connection& c) {
        pqxx::work w(c);
        // The account's row first: two of its devices unlinked at once on two servers must
        // still see that none is left.
        w.exec_prepared("account_lock", playerId);
        if (w.exec_prepared("unlink", deviceKey, playerId).affected_rows() != 1) return false;
        w.exec_prepared("generation", playerId);
        w.exec_prepared("release", playerId);
        w.commit();
        return true;
    });
}

bool PostgresStorage::UpdateStatistics(const std::string& playerId, const std::vector<std::pair<std::string, int64_t>>& values) {
    return Run("statistics", false, [&](pqxx::connection& c) {
        pqxx::work w(c);
        if (w.exec_prepared("account_lock", playerId).empty()) return false;
        for (const auto& [name, value] : values) w.exec_prepared("statistic", playerId, name, value);
        w.commit();
        return true;
    });
}

std::vector<std::pair<std::string, int64_t>> PostgresStorage::Statistics(const std::string& playerId) {
    using List = std::vector<std::pair<std::string, int64_t>>;
    return Ask("a statistics look-up", [&](pqxx::connection& c) {
        pqxx::nontransaction r(c);
        List out;
        for (const auto& row : r.exec_prepared("statistics", playerId)) out.emplace_back(row[0].as<std::string>(), row[1].as<int64_t>());
        return out;
    });
}

int64_t PostgresStorage::AccountCount() {
    return Ask("a count", [&](pqxx::connection& c) {
        pqxx::nontransaction r(c);
        return r.exec_prepared("accounts")[0][0].as<int64_t>();
    });
}

bool PostgresStorage::AddEvents(const std::string& device, const std::vector<AnalyticsEvent>& events) {
    if (events.empty()) return true;
    return Run("analytics", false, [&](pqxx::connection& c) {
        pqxx::work w(c);
        // One COPY for the batch: the rows travel as data, in one round trip.
        pqxx::stream_to copy(w, "events", std::vector<std::string>{"received_ms", "device", "event", "body"});
        int64_t now = UnixMs();
        for (const auto& [event, json] : events) copy << std::make_tuple(now, device, event, json);
        copy.complete();
        w.commit();
        return true;
    });
}

int64_t PostgresStorage::EventCount() {
    return Ask("a count", [&](pqxx::connection& c) {
        pqxx::nontransaction r(c);
        return r.exec_prepared("events")[0][0].as<int64_t>();
    });
}

std::vector<std::string> PostgresStorage::EventNames() {
    return Ask("a look-up", [&](pqxx::connection& c) {
        pqxx::nontransaction r(c);
        std::vector<std::string> out;
        for (const auto& row : r.exec_prepared("event_names")) out.push_back(row[0].as<std::string>());
        return out;
    });
}

int64_t PostgresStorage::AddMessage(const std::string& json) {
    return Run("a message", int64_t{0}, [&](pqxx::connection& c) {
        pqxx::work w(c);
        // Numbers are handed out and made visible one message at a time: two servers posting at
        // once could otherwise show 6 before 5, and a game that polled in between would skip 5.
        w.exec_prepared("message_turn", kMessageTurn);
        int64_t id = w.exec_prepared("message_new", UnixMs(), json)[0][0].as<int64_t>();
        w.commit();
        return id;
    });
}

std::vector<StoredMessage> PostgresStorage::MessagesAfter(int64_t id, int limit) {
    return Ask("a message look-up", [&](pqxx::connection& c) {
        pqxx::nontransaction r(c);
        std::vector<StoredMessage> out;
        for (const auto& row : r.exec_prepared("messages", id, limit)) out.push_back({row[0].as<int64_t>(), row[1].as<std::string>()});
        return out;
    });
}

int64_t PostgresStorage::LatestMessage() {
    return Ask("a message look-up", [&](pqxx::connection& c) {
        pqxx::nontransaction r(c);
        return r.exec_prepared("message_latest")[0][0].as<int64_t>();
    });
}

std::vector<int> PostgresStorage::migrations() {
    return Run("a look-up", std::vector<int>(), [&](pqxx::connection& c) {
        pqxx::nontransaction r(c);
        std::vector<int> out;
        for (const auto& row : r.exec(std::string("SELECT version FROM ") + kMigrationLedger + " ORDER BY version"))
            out.push_back(row[0].as<int>());
        return out;
    });
}

int PostgresStorage::connections() const { return pool_->open(); }

}  // namespace kv::server
