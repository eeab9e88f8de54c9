/*
 * Picks the store by the location's prefix alone: the two PostgreSQL URL schemes go to
 * PostgresStorage, and everything else, a plain path or ":memory:", goes to SqliteStorage.
 */
#include "server/storage/ServerStorage.h"

#include "server/storage/PostgresStorage.h"
#include "server/storage/SqliteStorage.h"

namespace kv::server {

bool IsPostgresUrl(const std::string& location) {
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::unique_ptr<ServerStorage> OpenServerStorage(const StorageOptions& options, std::string& error) {
    if (IsPostgresUrl(options.location)) return PostgresStorage::Open(options, error);
    return SqliteStorage::Open(options, error);
}

}  // namespace kv::server
