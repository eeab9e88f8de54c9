#pragma once
// The account client's per-engine state and its frame poll: the session ticket, and the calls in
// flight, each a web request to the account service that the poll looks at without waiting.
#include "engine/core/Engine.h"
#include "platform/account.h"
#include "platform/web.h"

#include <string>
#include <vector>

namespace kv {

struct AccountState final : EngineService, EngineSystem {
    AccountState();
    ~AccountState() override;
    static AccountState& Get() { return Engine::Current().Service<AccountState>(); }

    enum class Call { Login, Info, DisplayName, Unlink, Statistics, Renew };
    /// Seconds of play between renewals of the ticket: half the service's one-hour ticket life.
    static constexpr double kRenewSeconds = 1800.0;
    struct Pending {
        Call call;
        WebRequestPtr request;
        AccountTaskPtr task;
    };

    std::string sessionTicket;
    std::string playerId;
    std::vector<Pending> pending;
    bool simulatedOffline = false;
    double ticketTime = 0.0;  ///< realtimeSinceStartup when the ticket was last received

    /// Sends `body` (a JSON object) to /account/`path`; the ticket is added for signed-in calls.
    AccountTaskPtr Send(Call call, const std::string& path, std::string body);
    void BeginFrame() override;

private:
    void Answer(Pending& p);
    void RenewWhenDue();
};

}  // namespace kv
