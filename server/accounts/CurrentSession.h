#pragma once
// A session ticket is only as good as its account's current ticket generation: renaming or
// unlinking moves the generation on, so a ticket signed before carries a name that may now be
// another player's. Every account call and every room hello that can see the account file checks
// the ticket here, not with the signature alone.
#include "server/accounts/AccountStore.h"
#include "server/accounts/SessionToken.h"

#include <optional>
#include <string>

namespace kv::server {

struct CurrentSession {
    SessionClaims claims;
    AccountRecord account;
};

/// The claims of `token` and its account when the token is signed with `secret`, unexpired at
/// `nowUnix`, its account exists and it is of the account's current generation; nullopt with the
/// reason in `why` otherwise (for the log; never the token).
std::optional<CurrentSession> VerifyCurrentSession(const AccountStore& store, const std::string& secret,
                                                   const std::string& token, int64_t nowUnix, std::string& why);

}  // namespace kv::server
