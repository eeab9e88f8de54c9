#pragma once
// The game-account service as the game sees it: sign in with the device's identifier (creating
// the account on first use), the account's information, its title display name, unlinking a
// device, player statistics, and forgetting the credentials. It talks to kestrovan-server's HTTP
// side (the game's embedded one unless config.json names another).
//
// Every call answers with an AccountTask that a sequence awaits (`co_await task`); answers arrive
// on the main thread during the frame's service poll. The sign-in state (the session ticket) lives
// here, in the client: a successful login keeps it, a new display name renews it, and the room
// client hands it to the room server, which names the player as the ticket says.
#include "platform/sequence.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

/// Where the service is; the app sets it at start-up.
struct AccountSettings {
    std::string serverUrl;        ///< kestrovan-server's HTTP base address; empty: no service
    std::string titleId;          ///< the account service's title identifier (a setting)
    double timeoutSeconds = 5.0;  ///< per call, wall-clock seconds
    std::string whyNone;          ///< with no serverUrl: why there is none, for the log
};

/// Why a call failed: the service's code and message, or the connection's.
struct AccountError {
    std::string error;         ///< "NameNotAvailable", "InvalidDisplayName", ..., "ConnectionError"
    std::string errorMessage;  ///< the service's words
    long httpCode = 0;         ///< 0 when no answer came
    /// One line for the log: "error (httpCode): errorMessage".
    std::string GenerateErrorReport() const;
};

/// The answer to one call. The fields a call does not return stay empty.
class AccountTask final : public AsyncWork {
public:
    bool isDone() const override { return done; }
    bool succeeded() const { return done && !failed; }

    bool done = false;
    bool failed = false;
    AccountError error;
    std::string playFabId;     ///< the account's identifier (login, account information)
    std::string displayName;   ///< the title display name (account information, name update)
    bool newlyCreated = false;  ///< login: the account was made by this call
};
using AccountTaskPtr = std::shared_ptr<AccountTask>;

struct StatisticUpdate {
    std::string StatisticName;
    int64_t Value = 0;
};

class Account {
public:
    static void Configure(AccountSettings settings);
    static const AccountSettings& settings();

    /// Signs in with the device identifier; with `createAccount` an unknown device gets a new account.
    static AccountTaskPtr LoginWithAndroidDeviceID(const std::string& androidDeviceId, bool createAccount);
    static AccountTaskPtr GetAccountInfo();
    /// The service checks the name (length, characters, words, whether another player has it).
    static AccountTaskPtr UpdateUserTitleDisplayName(const std::string& displayName);
    static AccountTaskPtr UnlinkAndroidDeviceID(const std::string& androidDeviceId);
    static AccountTaskPtr UpdatePlayerStatistics(const std::vector<StatisticUpdate>& statistics);
    /// Forgets the session: later calls fail until the next login.
    static void ForgetAllCredentials();

    static bool IsClientLoggedIn();
    /// The session ticket; empty when signed out.
    static const std::string& SessionTicket();
};

/// Whether the device has a network connection: on the desktop, an interface other than
/// loopback is up, or the services are this machine's own. The console can pretend the network is gone.
class Connectivity {
public:
    static bool HasNetworkConnection();
    /// True: report no connection until set back to false.
    static void SimulateOffline(bool offline);
};

}  // namespace kv
