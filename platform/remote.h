#pragma once
// The remote-configuration, push-messaging and analytics service, as the game sees it. It talks
// to kestrovan-server's HTTP side (the game's embedded one unless config.json names another).
//
// Operations answer with a RemoteTask that a sequence awaits (`co_await task`); every answer and
// every event is raised on the main thread, during the frame's service poll.
#include "platform/event.h"
#include "platform/sequence.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

enum class DependencyStatus { Available, UnavailableMissing, UnavailableOther };
const char* DependencyStatusName(DependencyStatus status);

/// The answer to one service operation.
class RemoteTask final : public AsyncWork {
public:
    bool isDone() const override { return done; }
    bool IsFaulted() const { return done && faulted; }
    bool IsCompletedSuccessfully() const { return done && !faulted; }

    bool done = false;
    bool faulted = false;
    std::string error;                                      ///< why it faulted
    DependencyStatus status = DependencyStatus::Available;  ///< the dependency check's answer
    bool changed = false;                                   ///< activation: new values came in

    void Complete() { done = true; }
    void Fail(std::string why) {
        faulted = true;
        error = std::move(why);
        done = true;
    }
};
using RemoteTaskPtr = std::shared_ptr<RemoteTask>;

/// Where the service is and how often it talks to it; the app sets these at start-up.
struct RemoteSettings {
    std::string serverUrl;              ///< base address of the server; empty: no service
    double messagePollSeconds = 2.0;    ///< how often running games ask for new push messages
    double analyticsBatchSeconds = 10.0;  ///< how often kept analytics events are sent
    int analyticsBatchSize = 200;       ///< events per batch at most
    std::string promoPictureUrl;        ///< the in-world ad picture; empty: the server's banner
};

class RemoteService {
public:
    static void Configure(RemoteSettings settings);
    static const RemoteSettings& settings();
    /// Available when a server is configured.
    static RemoteTaskPtr CheckAndFixDependenciesAsync();
};

enum class FetchStatus { NoFetchYet, Success, Failure, Pending };

/// A configuration value and the forms it reads as. A key nobody set reads as empty / 0 / false.
struct ConfigValue {
    enum class Source { Static, Default, Remote };
    std::string StringValue;
    Source source = Source::Static;
    /// Parsed as a whole decimal number ("1.2"); false (and 0) for anything else.
    bool TryDouble(double& out) const;
    double DoubleValue() const;
    long long LongValue() const;
    bool BooleanValue() const;  ///< "true", "1", "yes", "on"
};

class RemoteConfig {
public:
    static RemoteTaskPtr SetDefaultsAsync(const std::vector<std::pair<std::string, std::string>>& defaults);
    /// Asks the server, unless values fetched less than `maxCacheAgeSeconds` ago are kept
    /// (also across runs, in "remote-config.json" of the data folder). 0 always asks.
    static RemoteTaskPtr FetchAsync(double maxCacheAgeSeconds);
    /// The service's default cache age: 12 hours.
    static RemoteTaskPtr FetchAsync();
    /// Makes the fetched values the ones GetValue reads.
    static RemoteTaskPtr ActivateAsync();
    static FetchStatus lastFetchStatus();
    static ConfigValue GetValue(std::string_view key);
};

struct RemoteMessage {
    std::map<std::string, std::string> Data;  ///< the message's key-value data
    int64_t id = 0;                           ///< the server's number of the message
};

class Messaging {
public:
    /// Raised once per run with the device's registration token, after the first subscriber.
    static Event<const std::string&>& TokenReceived();
    /// Raised for every push message that arrives while the game runs.
    static Event<const RemoteMessage&>& MessageReceived();
    static RemoteTaskPtr RequestPermissionAsync();
};

}  // namespace kv
