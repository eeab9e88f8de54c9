#pragma once
// The accounts as the account service sees them: an account per device that logged in, its
// display name (unique as it looks, see LookAlikeKeys), its statistics and its ticket generation, kept
// in the server's store (server/storage: a SQLite file, or PostgreSQL shared by several servers).
// A device is kept only as the SHA-256 of its identifier: the identifier is what logs in, so the
// store never holds it in the clear. Safe to call from several threads.
#include "server/storage/ServerStorage.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv::server {

class AccountStore {
public:
    explicit AccountStore(std::shared_ptr<ServerStorage> storage) : storage_(std::move(storage)) {}
    /// The accounts of the SQLite file `path` (":memory:" for none), made or migrated as needed;
    /// null with `error` set when it cannot.
    static std::unique_ptr<AccountStore> Open(const std::filesystem::path& path, std::string& error);

    /// The account the device is linked to, or (with `create`) a new one linked to it.
    std::optional<AccountRecord> LoginWithDevice(const std::string& deviceId, bool create);
    std::optional<AccountRecord> Find(const std::string& playerId) const;
    /// Renames the account and moves its ticket generation on (tickets with the old name end).
    NameChange SetDisplayName(const std::string& playerId, const std::string& name);
    /// Unlinks the device from the account if it is linked to it; false when it was not. An account
    /// left with no device can never log in again, so its display name is released.
    /// The account's ticket generation moves on either way it goes.
    bool UnlinkDevice(const std::string& playerId, const std::string& deviceId);
    /// Sets each named statistic of the account; false when it has no account or the store refused.
    bool UpdateStatistics(const std::string& playerId, const std::vector<std::pair<std::string, int64_t>>& values);
    std::vector<std::pair<std::string, int64_t>> Statistics(const std::string& playerId) const;
    int64_t AccountCount() const;

    /// The form a device identifier is kept in: SHA-256, 64 hex digits.
    static std::string DeviceKey(const std::string& deviceId);

private:
    std::shared_ptr<ServerStorage> storage_;
};

}  // namespace kv::server
