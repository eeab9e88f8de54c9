#pragma once
// The bots' accounts through the servers' HTTP side, as the game signs in: a login that makes
// the account, a display name for it, and (as a returning player) a login again. Each step is
// timed on its own: how many of them a second the account database holds.
#include <string>
#include <vector>

namespace kv::loadbots {

struct Account {
    std::string device, name, ticket;
    std::size_t server = 0;  ///< which of the HTTP servers it signs in at
};

struct StepFigures {
    std::size_t done = 0, failed = 0;
    double seconds = 0;
    double p50Ms = 0, p99Ms = 0;  ///< one call's time, request to answer
};

struct SignInFigures {
    StepFigures created, named, returning;
};

/// Signs every account in at its server (`urls[account.server]`) on `threads` threads with
/// keep-alive connections; fills each account's ticket.
SignInFigures SignIn(std::vector<Account>& accounts, const std::vector<std::string>& urls, int threads);

}  // namespace kv::loadbots
