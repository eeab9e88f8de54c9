// PreferenceStore against raw prepared SQLite statements doing the same work on the same
// kind of file: WAL, synchronous=NORMAL, one autocommit UPSERT per write, one SELECT per read.
#include "platform/prefs.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 300;

// Built once, on the first call, and fetched before the timed loops, so no formatting is timed.
// The index alone makes a key unique: 13 gives settings.group1.value13.
const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (int i = 0; i < kKeys; ++i) out.push_back(fmt::format("settings.group{}.value{}", i % 12, i));
        return out;
    }();
    return keys;
}

// A directory of its own for each run, so that SQLite's -wal and -shm files are removed with the
// database. Declare it before the store that uses it: it is then destroyed after the store.
class TempFile {
public:
    TempFile() {
        std::string pattern = (fs::temp_directory_path() / "kv-prefs-bench-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X's in place, hence the writable string.
        if (!mkdtemp(pattern.data())) std::abort();
        dir_ = pattern;
    }
    ~TempFile() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path File() const { return dir_ / "prefs.sqlite"; }

private:
    fs::path dir_;
};

class RawStore {
public:
    explicit RawStore(const fs::path& file) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) std::abort();
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        // The table must exist before the statements below are prepared, since SQLite compiles
        // them against the schema.
        Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value) WITHOUT ROWID");
        Prepare("INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                &upsert_);
        // Type 1 is what SetInt binds; a key held under another type counts as absent.
        Prepare("SELECT value FROM prefs WHERE key = ?1 AND type = 1", &select_);
    }
    ~RawStore() {
        // The statements go first: sqlite3_close refuses to close a connection that still has
        // some.
        sqlite3_finalize(upsert_);
        sqlite3_finalize(select_);
        sqlite3_close(db_);
    }

    void SetInt(const std::string& key, int value) {
        // With SQLITE_STATIC SQLite keeps the pointer and makes no copy. That holds because the
        // step runs before this call returns, and the next call binds its own key before it steps.
        sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_int(upsert_, 2, 1);
        sqlite3_bind_int(upsert_, 3, value);
        if (sqlite3_step(upsert_) != SQLITE_DONE) std::abort();
        sqlite3_reset(upsert_);
    }
    int GetInt(const std::string& key, int defaultValue) {
        sqlite3_bind_text64(select_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        // The column is read before the reset, which ends the row. A failed step gives the default
        // too, just as a missing key does.
        const int value = sqlite3_step(select_) == SQLITE_ROW ? sqlite3_column_int(select_, 0) : defaultValue;
        sqlite3_reset(select_);
        return value;
    }

private:
    void Exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    }
    void Prepare(const char* sql, sqlite3_stmt** stmt) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) std::abort();
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
};

void BM_StoreWrite(benchmark::State& state) {
    TempFile temp;
    auto store = PreferenceStore::OpenFile(temp.File());
    const auto& keys = Keys();
    int i = 0;
    for (auto _ : state) {
        // The first 300 writes insert and later ones update. The growing value means a write never
        // repeats what its key holds: key 0 gets 0, then 300.
        store->SetInt(keys[static_cast<std::size_t>(i % kKeys)], i);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RawWrite(benchmark::State& state) {
    TempFile temp;
    RawStore raw(temp.File());
    const auto& keys = Keys();
    int i = 0;
    for (auto _ : state) {
        raw.SetInt(keys[static_cast<std::size_t>(i % kKeys)], i);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StoreRead(benchmark::State& state) {
    TempFile temp;
    auto store = PreferenceStore::OpenFile(temp.File());
    const auto& keys = Keys();
    // Storing all the keys before the timing starts means the timed reads look up rows that exist.
    for (int k = 0; k < kKeys; ++k) store->SetInt(keys[static_cast<std::size_t>(k)], k);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->GetInt(keys[static_cast<std::size_t>(i % kKeys)], -1));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RawRead(benchmark::State& state) {
    TempFile temp;
    RawStore raw(temp.File());
    const auto& keys = Keys();
    // The same fill as in BM_StoreRead, so both read loops ask for the same keys and values.
    for (int k = 0; k < kKeys; ++k) raw.SetInt(keys[static_cast<std::size_t>(k)], k);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(raw.GetInt(keys[static_cast<std::size_t>(i % kKeys)], -1));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_StoreWrite);
BENCHMARK(BM_RawWrite);
BENCHMARK(BM_StoreRead);
BENCHMARK(BM_RawRead);

}  // namespace
}  // namespace kv
