#include "platform/prefs.h"

#include "engine/prefs/MoveAside.h"
#include "platform/files.h"
#include "platform/log.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

namespace kv {

const char* PrefTypeName(PrefType type) {
    switch (type) {
        case PrefType::None: return "none";
        case PrefType::Int: return "int";
        case PrefType::Float: return "float";
        case PrefType::String: return "string";
    }
    return "none";
}

namespace {

// Type codes as written in the file, fixed here so that reordering PrefType cannot
// change the meaning of files already on players' disks.
constexpr int kCodeInt = 1;
constexpr int kCodeFloat = 2;
constexpr int kCodeString = 3;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kLoad = "SELECT key, type, value FROM prefs";

using PrefValue = std::variant<int32_t, float, std::string>;

PrefType TypeOfPrefValue(const PrefValue& value) {
    switch (value.index()) {
        case 0: return PrefType::Int;
        case 1: return PrefType::Float;
        default: return PrefType::String;
    }
}

struct PrefKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};
using PrefCache = std::unordered_map<std::string, PrefValue, PrefKeyHash, std::equal_to<>>;
using PrefKeySet = std::unordered_set<std::string, PrefKeyHash, std::equal_to<>>;

struct SqliteClose {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct SqliteFinalize {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteClose>;
using SqliteStmt = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;

enum class OpenOutcome { Ok, Damaged, Failed };

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Ok;
    std::string reason;
};

// Damage in the file's contents means it will never open; anything else (permissions,
// locks, I/O) says nothing about the file, which must then be left where it is.
OpenOutcome ClassifyOpenError(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? OpenOutcome::Damaged : OpenOutcome::Failed;
}

// An empty string_view may carry a null pointer, which SQLite would bind as NULL.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

// A row as this store writes it; anything else was not written by us.
std::optional<PrefValue> DecodeRow(sqlite3_stmt* stmt) {
    const int code = sqlite3_column_int(stmt, 1);
    const int storage = sqlite3_column_type(stmt, 2);
    if (code == kCodeInt && storage == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
        return PrefValue(static_cast<int32_t>(v));
    }
    if (code == kCodeFloat && storage == SQLITE_FLOAT)
        return PrefValue(static_cast<float>(sqlite3_column_double(stmt, 2)));
    if (code == kCodeFloat && storage == SQLITE_NULL) return PrefValue(std::numeric_limits<float>::quiet_NaN());
    if (code == kCodeString && storage == SQLITE_TEXT) return PrefValue(ColumnText(stmt, 2));
    return std::nullopt;
}

}  // namespace

struct PreferenceStore::Impl {
    std::filesystem::path path;  // empty in memory
    std::string where;           // how the log names this store
    bool onDisk = false;
    bool fellBack = false;  // meant for a file but living in memory

    SqliteDb db;  // declared before the statements so they are finalized first
    SqliteStmt upsert, erase, eraseAll;

    PrefCache cache;
    uint64_t revision = 0;
    // What the file is missing after a failed write; Flush and the destructor retry it.
    PrefKeySet pending;
    bool pendingAll = false;

    /// Opens and loads the store; `readOnly` only reads a file this process may not change.
    OpenResult Open(const std::string& location, bool readOnly = false);
    OpenResult Load();
    void Close() {
        upsert.reset();
        erase.reset();
        eraseAll.reset();
        db.reset();
    }

    // The connection's message when it belongs to `rc`; SQLite's text for the code otherwise
    // (a step's code outlives its message, which then reads "not an error").
    std::string Error(int rc) const {
        if (db && sqlite3_extended_errcode(db.get()) == rc) return sqlite3_errmsg(db.get());
        return sqlite3_errstr(rc);
    }
    OpenResult Fail(int rc, std::string_view what) const {
        return {ClassifyOpenError(rc), fmt::format("{}: {} (code {})", what, Error(rc), rc)};
    }
    int Exec(const char* sql) { return db ? sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr) : SQLITE_MISUSE; }
    int Prepare(const char* sql, SqliteStmt& out) {
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        out.reset(stmt);
        return rc;
    }

    // Runs a prepared write to completion; SQLITE_OK once it is committed.
    static int Run(sqlite3_stmt* stmt, int bindRc) {
        if (!stmt) return SQLITE_MISUSE;
        int rc = bindRc == SQLITE_OK ? sqlite3_step(stmt) : bindRc;
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    int StoreRow(std::string_view key, const PrefValue& value) {
        sqlite3_stmt* s = upsert.get();
        if (!s) return SQLITE_MISUSE;
        int rc = BindText(s, 1, key);
        if (const auto* i = std::get_if<int32_t>(&value)) {
            if (rc == SQLITE_OK) rc = sqlite3_bind_int(s, 2, kCodeInt);
            if (rc == SQLITE_OK) rc = sqlite3_bind_int(s, 3, *i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            if (rc == SQLITE_OK) rc = sqlite3_bind_int(s, 2, kCodeFloat);
            // SQLite stores NaN as NULL anyway; say so here, and read NULL back as NaN.
            if (rc == SQLITE_OK) rc = std::isnan(*f) ? sqlite3_bind_null(s, 3) : sqlite3_bind_double(s, 3, *f);
        } else {
            if (rc == SQLITE_OK) rc = sqlite3_bind_int(s, 2, kCodeString);
            if (rc == SQLITE_OK) rc = BindText(s, 3, std::get<std::string>(value));
        }
        return Run(s, rc);
    }
    int DeleteRow(std::string_view key) {
        return erase ? Run(erase.get(), BindText(erase.get(), 1, key)) : SQLITE_MISUSE;
    }

    void Settled(std::string_view key) {
        if (pending.empty()) return;
        if (auto it = pending.find(key); it != pending.end()) pending.erase(it);
    }
    void Missed(std::string_view key, std::string_view action, int rc) {
        pending.emplace(key);
        Log::Error("[Prefs] cannot {} '{}' in {}: {} (code {}); the change is kept for this run", action, key, where,
                   Error(rc), rc);
    }

    void Set(std::string_view key, PrefValue value) {
        ++revision;
        auto it = cache.find(key);
        if (it == cache.end())
            it = cache.emplace(std::string(key), std::move(value)).first;
        else
            it->second = std::move(value);
        if (const int rc = StoreRow(key, it->second); rc == SQLITE_OK)
            Settled(key);
        else
            Missed(key, "save", rc);
    }

    void Delete(std::string_view key) {
        auto it = cache.find(key);
        if (it == cache.end()) return;
        ++revision;
        cache.erase(it);
        if (const int rc = DeleteRow(key); rc == SQLITE_OK)
            Settled(key);
        else
            Missed(key, "delete", rc);
    }

    void DeleteAll() {
        ++revision;
        cache.clear();
        pending.clear();
        const int rc = Run(eraseAll.get(), SQLITE_OK);
        pendingAll = rc != SQLITE_OK;
        if (pendingAll)
            Log::Error("[Prefs] cannot delete all keys in {}: {} (code {}); the store is empty for this run", where,
                       Error(rc), rc);
    }

    // Writes what earlier failures left out, in one transaction. True when nothing is missing.
    bool RetryPending() {
        if (!pendingAll && pending.empty()) return true;
        int rc = Exec("BEGIN IMMEDIATE");
        if (rc == SQLITE_OK && pendingAll) {
            rc = Run(eraseAll.get(), SQLITE_OK);
            for (auto it = cache.begin(); rc == SQLITE_OK && it != cache.end(); ++it)
                rc = StoreRow(it->first, it->second);
        } else if (rc == SQLITE_OK) {
            for (auto it = pending.begin(); rc == SQLITE_OK && it != pending.end(); ++it) {
                const auto found = cache.find(*it);
                rc = found == cache.end() ? DeleteRow(*it) : StoreRow(found->first, found->second);
            }
        }
        if (rc == SQLITE_OK) rc = Exec("COMMIT");
        if (rc != SQLITE_OK) {
            if (db && !sqlite3_get_autocommit(db.get())) Exec("ROLLBACK");
            Log::Error("[Prefs] cannot write the unsaved values to {}: {} (code {})", where, Error(rc), rc);
            return false;
        }
        pending.clear();
        pendingAll = false;
        return true;
    }

    bool Flush() {
        if (!RetryPending()) return false;
        if (!onDisk) return !fellBack;
        // TRUNCATE is a full checkpoint that also empties the WAL; with synchronous=NORMAL
        // SQLite syncs the WAL before it and the database after it.
        const int rc = sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            Log::Error("[Prefs] cannot flush {}: {} (code {})", where, Error(rc), rc);
            return false;
        }
        return true;
    }
};

OpenResult PreferenceStore::Impl::Load() {
    SqliteStmt load;
    int rc = Prepare(kLoad, load);
    // A read-only file without the table holds no keys.
    if (rc != SQLITE_OK && !upsert) return (rc & 0xff) == SQLITE_ERROR ? OpenResult{} : Fail(rc, "load");
    if (rc != SQLITE_OK) return Fail(rc, "load");
    while ((rc = sqlite3_step(load.get())) == SQLITE_ROW) {
        std::string key = ColumnText(load.get(), 0);
        if (auto value = DecodeRow(load.get()))
            cache.insert_or_assign(std::move(key), std::move(*value));
        else
            Log::Warning("[Prefs] {}: skipping key '{}', its stored value is not one this store writes", where, key);
    }
    return rc == SQLITE_DONE ? OpenResult{} : Fail(rc, "load");
}

OpenResult PreferenceStore::Impl::Open(const std::string& location, bool readOnly) {
    sqlite3* raw = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(location.c_str(), &raw, flags, nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) return Fail(rc, "open");
    sqlite3_extended_result_codes(db.get(), 1);
    // Until the file is known to be sound, closing it must not checkpoint a WAL into it.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Another copy of the game may hold the write lock for a moment.
    sqlite3_busy_timeout(db.get(), 1000);

    // Only reads until the file has passed these checks, so a damaged one is moved aside as it was.
    {
        SqliteStmt check;
        if ((rc = Prepare("PRAGMA quick_check", check)) != SQLITE_OK) return Fail(rc, "check");
        rc = sqlite3_step(check.get());
        if (rc == SQLITE_ROW) {
            std::string verdict = ColumnText(check.get(), 0);
            if (verdict != "ok") return {OpenOutcome::Damaged, "quick_check: " + verdict};
        } else if (rc != SQLITE_DONE) {
            return Fail(rc, "check");
        }
    }
    if (readOnly) return Load();
    if ((rc = Exec(kCreateTable)) != SQLITE_OK) return Fail(rc, "create table");
    // The table exists now, so a statement that will not prepare means a prefs table of another shape.
    const std::pair<const char*, SqliteStmt*> statements[] = {
        {kUpsert, &upsert}, {kDelete, &erase}, {kDeleteAll, &eraseAll}};
    for (auto [sql, stmt] : statements) {
        if ((rc = Prepare(sql, *stmt)) != SQLITE_OK) {
            OpenResult failed = Fail(rc, "prepare");
            if ((rc & 0xff) == SQLITE_ERROR) failed.outcome = OpenOutcome::Damaged;
            return failed;
        }
    }
    if (OpenResult loaded = Load(); loaded.outcome != OpenOutcome::Ok) return loaded;
    {
        SqliteStmt mode;
        if ((rc = Prepare("PRAGMA journal_mode=WAL", mode)) != SQLITE_OK) return Fail(rc, "journal mode");
        rc = sqlite3_step(mode.get());
        if (rc != SQLITE_ROW) return Fail(rc, "journal mode");
        const std::string got = ColumnText(mode.get(), 0);
        if (onDisk && got != "wal")
            Log::Warning("[Prefs] {}: journal mode is {}, not wal; writes will be slower", where, got);
    }
    if ((rc = Exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return Fail(rc, "synchronous");
    // The file is sound: a clean close may now fold the WAL back into it.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {};
}

namespace {

std::unique_ptr<PreferenceStore::Impl> MemoryImpl(bool fellBack) {
    auto impl = std::make_unique<PreferenceStore::Impl>();
    impl->where = "the in-memory store";
    impl->fellBack = fellBack;
    if (OpenResult opened = impl->Open(":memory:"); opened.outcome != OpenOutcome::Ok) {
        // Only out of memory gets here; the cache alone still serves the run.
        Log::Error("[Prefs] cannot open an in-memory store: {}; keeping values without SQLite", opened.reason);
        impl->Close();
    }
    return impl;
}

std::unique_ptr<PreferenceStore::Impl> FileImpl(const std::filesystem::path& path) {
    auto impl = std::make_unique<PreferenceStore::Impl>();
    impl->path = path;
    impl->where = path.string();
    impl->onDisk = true;
    return impl;
}

// "file:" URI of a path, so that SQLite reads it with query parameters.
std::string FileUri(const std::filesystem::path& path, std::string_view query) {
    std::string uri = "file:";
    for (unsigned char c : std::filesystem::absolute(path).string()) {
        if (c == '?' || c == '#' || c == '%' || c < 0x20 || c >= 0x7f) uri += fmt::format("%{:02X}", c);
        else uri += static_cast<char>(c);
    }
    return uri + "?" + std::string(query);
}

bool Writable(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    return ::access(path.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
}

// The player's choices from a file this run may not change, served from memory: changes last
// until the game ends. WAL files in a read-only folder can only be read as immutable.
std::unique_ptr<PreferenceStore::Impl> ReadOnlyImpl(const std::filesystem::path& path, std::string_view why) {
    auto file = FileImpl(path);
    OpenResult opened = file->Open(FileUri(path, "mode=ro"), /*readOnly=*/true);
    if (opened.outcome != OpenOutcome::Ok) {
        file = FileImpl(path);
        opened = file->Open(FileUri(path, "immutable=1"), /*readOnly=*/true);
    }
    if (opened.outcome != OpenOutcome::Ok) {
        Log::Error("[Prefs] cannot read {}: {}", path.string(), opened.reason);
        return nullptr;
    }
    auto memory = MemoryImpl(/*fellBack=*/true);
    memory->cache = std::move(file->cache);
    Log::Warning("[Prefs] {} {}: the stored settings are used, but changes will not be kept", path.string(), why);
    return memory;
}

std::unique_ptr<PreferenceStore::Impl> FallBack(const std::filesystem::path& path) {
    Log::Error("[Prefs] using an in-memory store instead of {}: settings will not be saved this run", path.string());
    return MemoryImpl(/*fellBack=*/true);
}

}  // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::OpenFile(const std::filesystem::path& path) {
    auto wrap = [](std::unique_ptr<Impl> impl) {
        return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(impl)));
    };

    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            Log::Error("[Prefs] cannot create the folder {}: {}", path.parent_path().string(), ec.message());
            return wrap(FallBack(path));
        }
    }

    if (FileResult there = ProbeRegularFile(path); there.status == FileStatus::NotRegular) {
        Log::Error("[Prefs] {} {}; it is left as it is", path.string(), there.error);
        return wrap(FallBack(path));
    } else if (there.ok() && !Writable(path)) {
        if (auto impl = ReadOnlyImpl(path, "is read-only")) return wrap(std::move(impl));
        return wrap(FallBack(path));
    }

    auto impl = FileImpl(path);
    OpenResult opened = impl->Open(path.string());
    if (opened.outcome == OpenOutcome::Damaged) {
        impl->Close();
        const std::filesystem::path aside = FreeAsideName(path, UtcStamp(std::chrono::system_clock::now()));
        std::string error;
        if (!MoveAside(path, aside, error)) {
            Log::Error("[Prefs] {} cannot be read ({}) and cannot be moved aside: {}", path.string(), opened.reason,
                       error);
            return wrap(FallBack(path));
        }
        Log::Error("[Prefs] {} cannot be read ({}); moved it to {} and started a fresh store", path.string(),
                   opened.reason, aside.string());
        impl = FileImpl(path);
        opened = impl->Open(path.string());
    }
    if (opened.outcome != OpenOutcome::Ok) {
        Log::Error("[Prefs] cannot open {}: {}", path.string(), opened.reason);
        impl->Close();
        return wrap(FallBack(path));
    }
    return wrap(std::move(impl));
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenCopy(const std::filesystem::path& path) {
    auto impl = ProbeRegularFile(path).ok() ? ReadOnlyImpl(path, "is in use by another game") : nullptr;
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(impl ? std::move(impl) : MemoryImpl(/*fellBack=*/true)));
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(MemoryImpl(/*fellBack=*/false)));
}

PreferenceStore::PreferenceStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PreferenceStore::~PreferenceStore() { impl_->RetryPending(); }

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const auto it = impl_->cache.find(key);
    if (it == impl_->cache.end()) return defaultValue;
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = impl_->cache.find(key);
    if (it == impl_->cache.end()) return defaultValue;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = impl_->cache.find(key);
    if (it != impl_->cache.end())
        if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) { impl_->Set(key, value); }
void PreferenceStore::SetFloat(std::string_view key, float value) { impl_->Set(key, value); }
void PreferenceStore::SetString(std::string_view key, std::string_view value) { impl_->Set(key, std::string(value)); }

bool PreferenceStore::HasKey(std::string_view key) const { return impl_->cache.find(key) != impl_->cache.end(); }

PrefType PreferenceStore::TypeOf(std::string_view key) const {
    const auto it = impl_->cache.find(key);
    return it == impl_->cache.end() ? PrefType::None : TypeOfPrefValue(it->second);
}

void PreferenceStore::DeleteKey(std::string_view key) { impl_->Delete(key); }
void PreferenceStore::DeleteAll() { impl_->DeleteAll(); }

uint64_t PreferenceStore::revision() const { return impl_->revision; }
bool PreferenceStore::Flush() { return impl_->Flush(); }
const std::filesystem::path& PreferenceStore::Path() const { return impl_->path; }

std::vector<PreferenceStore::Entry> PreferenceStore::Entries() const {
    std::vector<Entry> out;
    out.reserve(impl_->cache.size());
    for (const auto& [key, value] : impl_->cache) {
        std::string text;
        if (const auto* i = std::get_if<int32_t>(&value)) text = std::to_string(*i);
        else if (const auto* f = std::get_if<float>(&value)) text = fmt::format("{:.9g}", *f);
        else text = std::get<std::string>(value);
        out.push_back({key, TypeOfPrefValue(value), std::move(text)});
    }
    // The cache is unordered: sorted, two stores with the same values list them alike.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

}  // namespace kv
