#pragma once
// The accounts in the server's SQLite file: an account per device that logged in, its display
// name (unique in any mix of case), its statistics. A device is kept only as the SHA-256 of its
// identifier: the identifier is what logs in, so the file never holds it in the clear. Used from
// the HTTP threads under the caller's lock.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace kv::server {

struct AccountRecord {
    std::string playerId;
    std::string displayName;  ///< empty until one is registered
    bool created = false;     ///< made by this login
    int64_t ticketGeneration = 0;  ///< tickets signed for an older one are void
};

enum class NameChange { Done, Taken, NoAccount, Failed };

class AccountStore {
public:
    /// Opens or creates the tables in `path` (":memory:" for none); null with `error` set when it cannot.
    static std::unique_ptr<AccountStore> Open(const std::filesystem::path& path, std::string& error);
    ~AccountStore();

    /// The account the device is linked to, or (with `create`) a new one linked to it.
    std::optional<AccountRecord> LoginWithDevice(const std::string& deviceId, bool create);
    std::optional<AccountRecord> Find(const std::string& playerId) const;
    /// Renames the account and moves its ticket generation on (tickets with the old name end).
    NameChange SetDisplayName(const std::string& playerId, const std::string& name);
    /// Unlinks the device from the account if it is linked to it; false when it was not. An account
    /// left with no device can never log in again, so its display name is released.
    /// The account's ticket generation moves on either way it goes.
    bool UnlinkDevice(const std::string& playerId, const std::string& deviceId);
    /// Sets each named statistic of the account; false when it has no account or SQLite refused.
    bool UpdateStatistics(const std::string& playerId, const std::vector<std::pair<std::string, int64_t>>& values);
    std::vector<std::pair<std::string, int64_t>> Statistics(const std::string& playerId) const;
    int64_t AccountCount() const;

    /// The form a device identifier is kept in: SHA-256, 64 hex digits.
    static std::string DeviceKey(const std::string& deviceId);

private:
    explicit AccountStore(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

}  // namespace kv::server
