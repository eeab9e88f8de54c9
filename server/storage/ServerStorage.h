#pragma once
// What the HTTP side of kestrovan-server keeps: accounts, their devices, display names,
// statistics and ticket generations; analytics events; the operator's push messages. One
// interface, two stores: a SQLite file (the default, one server) and PostgreSQL (several servers
// of one game share it). The endpoints see only this interface; both stores are safe to call
// from several threads at once, and both apply their versioned migrations when opened.
//
// Writes report failure in their answer (false, 0, Failed); a store that can lose its database
// throws StorageUnavailable from the calls whose answer could pass for "none".
//
// The stores keep what the account rules computed: a device only as its key (a digest), a name
// with its uniqueness keys. A unique index on each key is what makes a name one account's: a name is
// taken when any of its keys is held, so two servers can never hand it to two accounts.
#include "server/common/ServerLog.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kv::server {

struct AccountRecord {
    std::string playerId;
    std::string displayName;       ///< empty until one is registered
    bool created = false;          ///< made by this login
    int64_t ticketGeneration = 0;  ///< tickets signed for an older one are void
};

/// A display name's uniqueness keys, each in a column of its own (see LookAlikeKeys); an empty
/// one holds nothing.
using NameKeys = std::array<std::string, 3>;

enum class NameChange { Done, Taken, NoAccount, Failed };

struct StoredMessage {
    int64_t id = 0;
    std::string data;  ///< the JSON object the operator posted
};

/// One analytics event of a batch: its name and the whole event as JSON.
using AnalyticsEvent = std::pair<std::string, std::string>;

/// Thrown by a call whose usual answer could pass for "none" (no such account, no message)
/// when the store could not be asked: the endpoint answers 503 instead of a wrong "none".
struct StorageUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ServerStorage {
public:
    virtual ~ServerStorage() = default;

    /// The account `deviceKey` is linked to; with `create`, a new one (id `newPlayerId`) linked to
    /// it when there is none. Two servers creating one device's account at once end with one.
    virtual std::optional<AccountRecord> LoginWithDevice(const std::string& deviceKey, bool create,
                                                         const std::string& newPlayerId) = 0;
    virtual std::optional<AccountRecord> Find(const std::string& playerId) = 0;
    /// Renames the account and moves its ticket generation on; Taken when another account holds
    /// any of `keys` in the same place.
    virtual NameChange SetDisplayName(const std::string& playerId, const std::string& name, const NameKeys& keys) = 0;
    /// Unlinks the device from the account if it is linked to it; false when it was not. The
    /// ticket generation moves on, and an account left without devices gives its name up.
    virtual bool UnlinkDevice(const std::string& playerId, const std::string& deviceKey) = 0;
    /// Sets each named statistic; false when there is no such account or the store refused.
    virtual bool UpdateStatistics(const std::string& playerId, const std::vector<std::pair<std::string, int64_t>>& values) = 0;
    virtual std::vector<std::pair<std::string, int64_t>> Statistics(const std::string& playerId) = 0;
    virtual int64_t AccountCount() = 0;

    /// Stores a batch of events in one go (one round trip, not one per event): all or none.
    [[nodiscard]] virtual bool AddEvents(const std::string& device, const std::vector<AnalyticsEvent>& events) = 0;
    virtual int64_t EventCount() = 0;
    /// The stored events' names, oldest first (for the operator and the tests).
    virtual std::vector<std::string> EventNames() = 0;

    /// Appends a message and returns its number (0 on failure). Numbers only grow, and a message
    /// is visible before any with a higher number, so a poller that saw N never misses one below.
    virtual int64_t AddMessage(const std::string& json) = 0;
    /// Messages after `id`, oldest first, at most `limit`.
    virtual std::vector<StoredMessage> MessagesAfter(int64_t id, int limit) = 0;
    virtual int64_t LatestMessage() = 0;

    /// Where the store is, for the log: a file, or a PostgreSQL host and database (never a password).
    virtual std::string where() const = 0;
};

struct StorageOptions {
    /// A SQLite file (":memory:" for none), or a "postgresql://" (or "postgres://") URL.
    std::string location;
    int poolSize = 8;  ///< PostgreSQL: connections at most
    /// The uniqueness keys of a display name: what re-keying the names of an old file uses.
    std::function<NameKeys(const std::string&)> nameKeys;
    ServerLogSink log;
};

/// True for the locations that name a PostgreSQL database.
bool IsPostgresUrl(const std::string& location);

/// Opens the store `options.location` names and brings its schema up to date; null with
/// `error` set when it cannot.
std::unique_ptr<ServerStorage> OpenServerStorage(const StorageOptions& options, std::string& error);

}  // namespace kv::server
