/*
 * Accepts a ticket in two stages: its own signature and expiry first, then the account it names,
 * looked up in the store. A store that cannot be reached refuses the ticket too, so a failed
 * lookup never counts as a pass.
 */
#include "server/accounts/CurrentSession.h"

namespace kv::server {

std::optional<CurrentSession> VerifyCurrentSession(const AccountStore& store, const std::string& secret,
                                                   const std::string& token, int64_t nowUnix, std::string& why) {
    auto claims = VerifySessionToken(secret, token, nowUnix, why);
    if (!claims) return std::nullopt;
    std::optional<AccountRecord> account;
    try {
        account = store.Find(claims->playerId);
    } catch (const StorageUnavailable&) {
        why = "the accounts cannot be reached";
        return std::nullopt;
    }
    if (!account) {
        why = "the account no longer exists";
        return std::nullopt;
    }
    // Compared for equality, so a ticket of generation 0 passes while its account is still at 0.
    if (claims->generation != account->ticketGeneration) {
        why = "the session was ended by a rename or an unlink";
        return std::nullopt;
    }
    return CurrentSession{*claims, *account};
}

}  // namespace kv::server
