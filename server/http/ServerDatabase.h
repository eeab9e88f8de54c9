#pragma once
// The server's SQLite file: analytics events as they arrive, and the push messages the operator
// posted (so that their numbers go on after a restart). Used from the HTTP threads under the
// caller's lock.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace kv::server {

class ServerDatabase {
public:
    /// Opens or creates the file (":memory:" for none); null with `error` set when it cannot.
    static std::unique_ptr<ServerDatabase> Open(const std::filesystem::path& path, std::string& error);
    ~ServerDatabase();

    /// Stores one event; false when SQLite refused it.
    [[nodiscard]] bool AddEvent(const std::string& device, const std::string& event, const std::string& json);
    /// Stores a batch of {event name, JSON} in one transaction: all or none.
    [[nodiscard]] bool AddEvents(const std::string& device, const std::vector<std::pair<std::string, std::string>>& events);
    int64_t EventCount() const;
    /// The stored events' names, oldest first (for the operator and the tests).
    std::vector<std::string> EventNames() const;

    /// Appends a message and returns its number (0 on failure).
    int64_t AddMessage(const nlohmann::json& data);
    struct Message {
        int64_t id;
        nlohmann::json data;
    };
    /// Messages after `id`, oldest first, at most `limit`.
    std::vector<Message> MessagesAfter(int64_t id, int limit) const;
    int64_t LatestMessage() const;

private:
    explicit ServerDatabase(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

}  // namespace kv::server
