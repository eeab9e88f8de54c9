/*
 * Keeps events and messages in two tables over one SQLite connection, which Open makes and the
 * destructor closes. Writes bind their values and succeed on SQLITE_DONE; reads step until no row
 * is left. A message's row id is its number, so MessagesAfter can go on from what LatestMessage
 * gave.
 */
#include "server/http/ServerDatabase.h"

#include "server/common/SqlStatement.h"

namespace kv::server {

std::unique_ptr<ServerDatabase> ServerDatabase::Open(const std::filesystem::path& path, std::string& error) {
    // AUTOINCREMENT keeps SQLite from reusing a deleted message's number, which a reader already
    // past it would never be shown.
    sqlite3* db = OpenDatabase(path,
                               "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, received_ms INTEGER, device TEXT,"
                               " event TEXT, body TEXT);"
                               "CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY AUTOINCREMENT, posted_ms INTEGER,"
                               " data TEXT);",
                               error);
    if (!db) return nullptr;
    return std::unique_ptr<ServerDatabase>(new ServerDatabase(db));
}

ServerDatabase::~ServerDatabase() { sqlite3_close(db_); }

bool ServerDatabase::AddEvent(const std::string& device, const std::string& event, const std::string& json) {
    Statement s(db_, "INSERT INTO events(received_ms, device, event, body) VALUES(?, ?, ?, ?)");
    s.Bind(1, UnixMs());
    s.Bind(2, device);
    s.Bind(3, event);
    s.Bind(4, json);
    return s.Step() == SQLITE_DONE;
}

bool ServerDatabase::AddEvents(const std::string& device, const std::vector<std::pair<std::string, std::string>>& events) {
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    bool ok = true;
    // After a refused insert && skips the rest and the rollback drops the earlier ones: if the
    // third of five fails, none stay.
    for (const auto& [event, json] : events) ok = ok && AddEvent(device, event, json);
    sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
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
    s.Bind(1, UnixMs());
    s.Bind(2, data.dump());
    if (s.Step() != SQLITE_DONE) return 0;
    // This is the connection's latest insert, so the caller's lock must cover both the insert and
    // this call.
    return sqlite3_last_insert_rowid(db_);
}

std::vector<ServerDatabase::Message> ServerDatabase::MessagesAfter(int64_t id, int limit) const {
    Statement s(db_, "SELECT id, data FROM messages WHERE id > ? ORDER BY id LIMIT ?");
    s.Bind(1, id);
    s.Bind(2, static_cast<int64_t>(limit));
    std::vector<Message> out;
    while (s.Step() == SQLITE_ROW) {
        // Broken text parses to a discarded value instead of throwing; the message keeps its
        // number with an empty object.
        auto data = nlohmann::json::parse(s.Text(1), nullptr, false);
        out.push_back({s.Int(0), data.is_discarded() ? nlohmann::json::object() : data});
    }
    return out;
}

int64_t ServerDatabase::LatestMessage() const {
    // MAX over an empty table is NULL, which becomes 0, below the first number, 1.
    Statement s(db_, "SELECT COALESCE(MAX(id), 0) FROM messages");
    return s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

}  // namespace kv::server
