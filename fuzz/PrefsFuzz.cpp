// The preference store's value decoding: rows of any key, type code, storage class and value
// bytes are written into a store file as another program might have left it; the store opens
// it, keeps what it can decode, skips the rest, and every value reads back without a crash.
#include "platform/log.h"
#include "platform/prefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Input: rows of [key length][key][type code][storage][value length][value], lengths one byte.
struct Reader {
    const uint8_t* at;
    const uint8_t* end;
    bool More() const { return at < end; }
    uint8_t Byte() { return at < end ? *at++ : 0; }
    std::string_view Bytes(std::size_t n) {
        n = std::min<std::size_t>(n, static_cast<std::size_t>(end - at));
        std::string_view out(reinterpret_cast<const char*>(at), n);
        at += n;
        return out;
    }
};

void Bind(sqlite3_stmt* row, int storage, std::string_view value) {
    int64_t whole = 0;
    double real = 0;
    for (std::size_t i = 0; i < value.size() && i < 8; ++i) whole = (whole << 8) | static_cast<uint8_t>(value[i]);
    std::memcpy(&real, &whole, sizeof real);
    switch (storage % 5) {
        case 0: sqlite3_bind_int64(row, 3, whole); break;
        case 1: sqlite3_bind_double(row, 3, real); break;
        case 2: sqlite3_bind_text(row, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT); break;
        case 3: sqlite3_bind_blob(row, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT); break;
        default: sqlite3_bind_null(row, 3); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = [] {
        kv::Log::SetEcho(false);
        // In memory where there is a tmpfs: each input writes and syncs a database.
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        auto d = base / ("kestrovan-fuzz-prefs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    const std::filesystem::path file = dir / "prefs.sqlite";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) std::abort();
    sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value) WITHOUT ROWID", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES(?1, ?2, ?3)", -1, &row, nullptr);
    Reader in{data, data + size};
    std::vector<std::string> keys;
    while (in.More()) {
        std::string_view key = in.Bytes(in.Byte());
        const int code = static_cast<int8_t>(in.Byte());
        const int storage = in.Byte();
        std::string_view value = in.Bytes(in.Byte());
        sqlite3_bind_text(row, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(row, 2, code);
        Bind(row, storage, value);
        sqlite3_step(row);
        sqlite3_reset(row);
        keys.emplace_back(key);
    }
    sqlite3_finalize(row);
    sqlite3_close(db);

    auto store = kv::PreferenceStore::OpenFile(file);
    for (const std::string& key : keys) {
        switch (store->TypeOf(key)) {
            case kv::PrefType::Int: (void)store->GetInt(key); break;
            case kv::PrefType::Float: (void)store->GetFloat(key); break;
            case kv::PrefType::String: (void)store->GetString(key); break;
            case kv::PrefType::None: break;
        }
        store->SetString(key, store->GetString(key, "x"));  // and it writes back what it read
    }
    return 0;
}
