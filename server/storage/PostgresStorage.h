#pragma once
// The server's state in PostgreSQL, shared by every server of one game: a pool of connections,
// prepared statements only (values never enter the SQL text), analytics stored with COPY, the
// schema's migrations applied under a lock when a server starts. A database that cannot be
// reached answers each call as failed, with a log line; the next call tries again.
#include "server/storage/ServerStorage.h"

#include <pqxx/connection>

namespace kv::server {

class PostgresPool;

class PostgresStorage final : public ServerStorage {
public:
    /// Connects and migrates; null with `error` set (never with the password) when it cannot.
    static std::unique_ptr<PostgresStorage> Open(const StorageOptions& options, std::string& error);
    ~PostgresStorage() override;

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

    /// The versions the database's ledger lists (for the tests).
    std::vector<int> migrations();
    /// Connections the pool holds open.
    int connections() const;

    /// The advisory lock a message is numbered and made visible under, one message at a time.
    static constexpr int64_t kMessageTurn = 0x4b56'0002;

    /// The URL as the log may show it: its password (in the URL or its query) replaced by "***".
    static std::string Redacted(const std::string& url);

private:
    PostgresStorage(const StorageOptions& options, std::unique_ptr<PostgresPool> pool);
    template <class F, class R>
    R Run(const char* what, R failed, F&& work);
    /// Run for the calls whose failure must not pass for an answer: throws StorageUnavailable.
    template <class F>
    auto Ask(const char* what, F&& work) -> decltype(work(std::declval<pqxx::connection&>()));

    std::unique_ptr<PostgresPool> pool_;
    ServerLogSink log_;
    std::string where_;
};

}  // namespace kv::server
