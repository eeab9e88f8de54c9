#pragma once
// The server's state in one SQLite file (WAL mode): the default, for one server or the game's
// embedded one. Files from before the migrations open as they are and are brought up to date.
// Two connections, each under its own lock: one for the accounts, one for analytics and messages,
// so an upload never holds up a sign-in.
#include "server/storage/ServerStorage.h"

#include <mutex>

struct sqlite3;

namespace kv::server {

class SqliteStorage final : public ServerStorage {
public:
    /// Null with `error` set when the file cannot be opened or migrated.
    static std::unique_ptr<SqliteStorage> Open(const StorageOptions& options, std::string& error);
    ~SqliteStorage() override;

    std::optional<AccountRecord> LoginWithDevice(const std::string& deviceKey, bool create, const std::string& newPlayerId) override;
    std::optional<AccountRecord> Find(const std::string& playerId) override;
    NameChange SetDisplayName(const std::string& playerId, const std::string& name, const NameKeys& keys) override;
    bool UnlinkDevice(const std::string& playerId, const std::string& deviceKey) override;
    bool UpdateStatistics(const std::string& playerId, const std::vector<std::pair<std::string, int64_t>>& values) override;
    std::vector<std::pair<std::string, int64_t>> Statistics(const std::string& playerId) override;
    int64_t AccountCount() override;
    [[nodiscard]] bool AddEvents(const std::string& device, const std::vector<AnalyticsEvent>& events) override;
    int64_t EventCount() override;
    std::vector<std::string> EventNames() override;
    int64_t AddMessage(const std::string& json) override;
    std::vector<StoredMessage> MessagesAfter(int64_t id, int limit) override;
    int64_t LatestMessage() override;
    std::string where() const override { return where_; }

    /// The versions the file's ledger lists (for the tests).
    std::vector<int> migrations();

private:
    SqliteStorage(sqlite3* accounts, sqlite3* events, std::string where)
        : db_(accounts), events_(events), where_(std::move(where)) {}
    std::optional<AccountRecord> FindLocked(const std::string& playerId);
    std::mutex& EventsLock() { return events_ == db_ ? lock_ : eventsLock_; }

    std::mutex lock_;  ///< db_: accounts, devices, statistics
    sqlite3* db_;
    std::mutex eventsLock_;  ///< events_: analytics and messages
    sqlite3* events_;
    std::string where_;
};

}  // namespace kv::server
