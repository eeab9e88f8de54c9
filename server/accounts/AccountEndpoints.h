#pragma once
// The account side of kestrovan-server's HTTP service; every call is a POST of one JSON object:
//   /account/login         {title_id, device_id, create_account}  → {player_id, session_ticket, newly_created}
//   /account/info          {session_ticket}                       → {player_id, display_name}
//   /account/display-name  {session_ticket, display_name}         → {display_name, session_ticket}
//   /account/unlink        {session_ticket, device_id}            → {}
//   /account/renew         {session_ticket}                       → {session_ticket}
//   /account/statistics    {session_ticket, statistics: [{name, value}]} → {}
// A failure answers {error, message} with a 4xx or 5xx status. The session ticket is the signed
// token the room servers check; a new name comes with a new ticket that carries it. A rename or an
// unlink ends the account's older tickets; a running game renews its ticket before it expires.
#include "server/accounts/AccountStore.h"
#include "server/accounts/DisplayNameRules.h"
#include "server/common/ServerLog.h"

#include <memory>
#include <mutex>
#include <string>

namespace kv::server {

struct AccountOptions {
    std::string secret;            ///< signs the session tickets; never logged
    std::string titleId;           ///< when set, a login must name it
    int64_t sessionSeconds = 3600;  ///< how long a ticket is valid
    std::string words;             ///< the word list display names are checked against
};

class AccountEndpoints {
public:
    static constexpr std::size_t kMaxDeviceId = 128;   ///< bytes
    static constexpr std::size_t kMaxStatistics = 64;  ///< per update
    static constexpr std::size_t kMaxStatisticName = 64;  ///< bytes

    AccountEndpoints(std::unique_ptr<AccountStore> store, AccountOptions options, ServerLogSink log);
    AccountStore& store() { return *store_; }

    struct Answer {
        int status = 200;
        std::string body;  ///< JSON
    };
    /// What a POST of `body` to /account/`call` answers (the routes call this; so do the tests).
    /// 503 while the store cannot be reached.
    Answer Handle(const std::string& call, const std::string& body, const std::string& remote);

private:
    Answer Call(const std::string& call, const std::string& body, const std::string& remote);

    std::unique_ptr<AccountStore> store_;
    AccountOptions options_;
    DisplayNameRules rules_;
    ServerLogSink log_;
};

}  // namespace kv::server
