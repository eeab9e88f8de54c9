#include "server/storage/PostgresPool.h"

#include <chrono>

namespace kv::server {

PostgresPool::PostgresPool(std::string url, int size, Prepare prepare, double waitSeconds)
    : url_(std::move(url)), size_(size < 1 ? 1 : size), prepare_(std::move(prepare)), waitSeconds_(waitSeconds) {}

PostgresPool::Lease PostgresPool::Acquire() {
    {
        std::unique_lock guard(lock_);
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds_);
        while (idle_.empty() && open_ >= size_)
            if (returned_.wait_until(guard, until) == std::cv_status::timeout && idle_.empty() && open_ >= size_)
                throw pqxx::broken_connection("every connection of the pool stayed in use");
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(connection));
        }
        ++open_;  // a slot for the connection made below, outside the lock
    }
    try {
        auto connection = std::make_unique<pqxx::connection>(url_);
        if (prepare_) prepare_(*connection);
        return Lease(*this, std::move(connection));
    } catch (...) {
        std::lock_guard guard(lock_);
        --open_;
        returned_.notify_one();
        throw;
    }
}

void PostgresPool::Return(std::unique_ptr<pqxx::connection> connection) {
    std::lock_guard guard(lock_);
    if (connection->is_open()) idle_.push_back(std::move(connection));
    else --open_;
    returned_.notify_one();
}

int PostgresPool::open() const {
    std::lock_guard guard(lock_);
    return open_;
}

}  // namespace kv::server
