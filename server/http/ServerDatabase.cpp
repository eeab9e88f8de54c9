#include "server/http/ServerDatabase.h"

#include "server/http/SqlStatement.h"

#include <chrono>

namespace kv::server {

namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::unique_ptr<ServerDatabase> ServerDatabase::Open(const std::filesystem::path& path, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, received_ms INTEGER, device TEXT, event TEXT,"
        " body TEXT);"
        "CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY AUTOINCREMENT, posted_ms INTEGER, data TEXT);";
    char* message = nullptr;
    if (sqlite3_exec(db, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : "cannot create the tables";
        sqlite3_free(message);
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<ServerDatabase>(new ServerDatabase(db));
}

ServerDatabase::~ServerDatabase() { sqlite3_close(db_); }

bool ServerDatabase::AddEvent(const std::string& device, const std::string& event, const std::string& json) {
    Statement s(db_, "INSERT INTO events(received_ms, device, event, body) VALUES(?, ?, ?, ?)");
    s.Bind(1, NowMs());
    s.Bind(2, device);
    s.Bind(3, event);
    s.Bind(4, json);
    return s.Step() == SQLITE_DONE;
}

int64_t ServerDatabase::EventCount() const {
    Statement s(db_, "SELECT COUNT(*) FROM events");
    return s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

std::vector<std::string> ServerDatabase::EventNames() const {
    Statement s(db_, "SELECT event FROM events ORDER BY id");
    std::vector<std::string> out;
    while (s.Step() == SQLITE_ROW) out.push_back(s.Text(0));
    return out;
}

int64_t ServerDatabase::AddMessage(const nlohmann::json& data) {
    Statement s(db_, "INSERT INTO messages(posted_ms, data) VALUES(?, ?)");
    s.Bind(1, NowMs());
    s.Bind(2, data.dump());
    if (s.Step() != SQLITE_DONE) return 0;
    return sqlite3_last_insert_rowid(db_);
}

std::vector<ServerDatabase::Message> ServerDatabase::MessagesAfter(int64_t id, int limit) const {
    Statement s(db_, "SELECT id, data FROM messages WHERE id > ? ORDER BY id LIMIT ?");
    s.Bind(1, id);
    s.Bind(2, static_cast<int64_t>(limit));
    std::vector<Message> out;
    while (s.Step() == SQLITE_ROW) {
        auto data = nlohmann::json::parse(s.Text(1), nullptr, false);
        out.push_back({s.Int(0), data.is_discarded() ? nlohmann::json::object() : data});
    }
    return out;
}

int64_t ServerDatabase::LatestMessage() const {
    Statement s(db_, "SELECT COALESCE(MAX(id), 0) FROM messages");
    return s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

}  // namespace kv::server
