#pragma once
// A bounded pool of PostgreSQL connections (libpqxx): a caller leases one, and it comes back to
// the pool when the lease ends, or is dropped when it broke. Connections are made when needed,
// up to the pool's size; a caller who finds them all leased waits for one, at most `waitSeconds`.
// Each new connection is handed to `prepare` first (the store's prepared statements).
#include <pqxx/pqxx>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kv::server {

class PostgresPool {
public:
    using Prepare = std::function<void(pqxx::connection&)>;
    PostgresPool(std::string url, int size, Prepare prepare, double waitSeconds = 10.0);

    class Lease {
    public:
        Lease(PostgresPool& pool, std::unique_ptr<pqxx::connection> connection)
            : pool_(&pool), connection_(std::move(connection)) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (pool_ && connection_) pool_->Return(std::move(connection_));
        }
        pqxx::connection& operator*() { return *connection_; }

    private:
        PostgresPool* pool_;
        std::unique_ptr<pqxx::connection> connection_;
    };

    /// A connection of the pool; throws pqxx::broken_connection when none can be made or had in time.
    Lease Acquire();
    int open() const;

private:
    void Return(std::unique_ptr<pqxx::connection> connection);

    std::string url_;
    int size_;
    Prepare prepare_;
    double waitSeconds_;
    mutable std::mutex lock_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<pqxx::connection>> idle_;
    int open_ = 0;  ///< made and not dropped, leased or idle
};

}  // namespace kv::server
