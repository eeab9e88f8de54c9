/*
 * Answers the account calls of the HTTP service: a JSON body goes in, a status and a JSON body
 * come out. Handle wraps Call and turns an unreachable store into a 503. In Call, login is the one
 * request served without a ticket; it finds or creates the account for a device and signs a
 * session ticket. The other calls first pass a shared check of the ticket against the stored
 * account, then read or change that account through the store.
 */
#include "server/accounts/AccountEndpoints.h"

#include "server/accounts/SessionToken.h"

#include <nlohmann/json.hpp>

namespace kv::server {

namespace {

using Answer = AccountEndpoints::Answer;
using nlohmann::json;

Answer Fail(int status, const char* error, const std::string& message) {
    return {status, json{{"error", error}, {"message", message}}.dump()};
}

Answer Ok(const json& body) { return {200, body.dump()}; }

// Takes a text field of at most `max` bytes. On false `out` keeps its old value, so callers that
// ignore the result see the empty string they started with. The size is checked by reference,
// before the text is copied.
bool TextField(const json& j, const char* key, std::string& out, std::size_t max) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().size() > max) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

// rules_ reads options_.words, so options_ must stay declared before rules_ in the class: members
// are built in declaration order.
AccountEndpoints::AccountEndpoints(std::unique_ptr<AccountStore> store, AccountOptions options, ServerLogSink log)
    : store_(std::move(store)), options_(std::move(options)), rules_(options_.words), log_(std::move(log)) {}

Answer AccountEndpoints::Handle(const std::string& call, const std::string& body, const std::string& remote) {
    try {
        return Call(call, body, remote);
    } catch (const StorageUnavailable& e) {
        // The call name comes from the request, so at most 32 bytes of it go into this log line.
        log_(ServerLogLevel::Error, "[Accounts] Refused a " + call.substr(0, 32) + " call from " + remote + ": " + e.what());
        return Fail(503, "ServiceUnavailable", "the accounts cannot be reached; try again later");
    }
}

Answer AccountEndpoints::Call(const std::string& call, const std::string& body, const std::string& remote) {
    json j = json::parse(body, nullptr, false);
    // Also covers a body that does not parse, since a discarded value is not an object.
    if (!j.is_object()) return Fail(400, "InvalidRequest", "the body must be a JSON object");

    if (call == "login") {
        std::string title, device;
        // The result is ignored on purpose of the test below: a missing or overlong title stays
        // empty and is refused when the server has a title set.
        TextField(j, "title_id", title, 64);
        if (!TextField(j, "device_id", device, kMaxDeviceId) || device.size() < 8)
            return Fail(400, "InvalidDeviceId", "device_id must be a text of 8 to 128 bytes");
        if (!options_.titleId.empty() && title != options_.titleId)
            return Fail(403, "InvalidTitleId", "this server serves another title");
        bool create = j.value("create_account", false);
        auto account = store_->LoginWithDevice(device, create);
        // Without `create`, no account means the device is unknown, which is the client's to solve
        // (404). With it, the store failed to make one (500).
        if (!account)
            return create ? Fail(500, "InternalError", "the account could not be stored")
                          : Fail(404, "AccountNotFound", "no account is linked to this device");
        if (account->created) log_(ServerLogLevel::Info, "[Accounts] New account " + account->playerId);
        // The ticket carries the account's current generation, which later calls compare with the
        // stored one.
        std::string ticket = SignSessionToken(options_.secret, {account->playerId, account->displayName,
                                                                UnixNow() + options_.sessionSeconds, account->ticketGeneration});
        return Ok({{"player_id", account->playerId}, {"session_ticket", ticket}, {"newly_created", account->created}});
    }

    // Every other call is made by a signed-in player.
    std::string ticket, why;
    TextField(j, "session_ticket", ticket, kMaxSessionToken);
    auto claims = VerifySessionToken(options_.secret, ticket, UnixNow(), why);
    // The player id is looked up only once the ticket has verified. Past the 401 below, both
    // `claims` and `account` are set, and the calls that follow use `account` without testing it.
    auto account = claims ? store_->Find(claims->playerId) : std::nullopt;
    if (claims && !account) return Fail(404, "AccountNotFound", "the account no longer exists");
    // A signed, unexpired ticket can still be out of date: one made at generation 3 is refused
    // once the account is at 4. Clearing `claims` sends it through the same 401 as a bad ticket,
    // with its own reason.
    if (claims && claims->generation != account->ticketGeneration) {
        claims.reset();
        why = "the session was ended by a rename or an unlink";
    }
    if (!claims) {
        log_(ServerLogLevel::Warning, "[Accounts] Refused a " + call + " call from " + remote + ": " + why);
        return Fail(401, "NotAuthenticated", "sign in first: " + why);
    }

    if (call == "info") return Ok({{"player_id", account->playerId}, {"display_name", account->displayName}});

    if (call == "display-name") {
        std::string name;
        if (!TextField(j, "display_name", name, 256)) return Fail(400, "InvalidParams", "display_name must be a text");
        // The rules run before the store is asked, so a refused name changes nothing and the
        // player's ticket stays good.
        NameVerdict verdict = rules_.Check(name);
        if (verdict == NameVerdict::Profane) return Fail(400, "ProfaneDisplayName", NameVerdictMessage(verdict));
        if (verdict != NameVerdict::Accepted) return Fail(400, "InvalidDisplayName", NameVerdictMessage(verdict));
        switch (store_->SetDisplayName(account->playerId, name)) {
            case NameChange::Done: break;
            case NameChange::Taken: return Fail(409, "NameNotAvailable", "another player has this display name");
            case NameChange::NoAccount: return Fail(404, "AccountNotFound", "the account no longer exists");
            case NameChange::Failed: return Fail(500, "InternalError", "the name could not be stored");
        }
        log_(ServerLogLevel::Info, "[Accounts] " + account->playerId + " is now \"" + name + "\"");
        // `account` was read before the rename and still holds the old name and generation. The
        // new ticket therefore takes `name` and the next generation, 4 after 3; signed with the
        // old number, it would be refused on its next use.
        std::string renewed = SignSessionToken(
            options_.secret, {account->playerId, name, UnixNow() + options_.sessionSeconds, account->ticketGeneration + 1});
        return Ok({{"display_name", name}, {"session_ticket", renewed}});
    }

    // The generation stays the same, so renewing does not end the ticket that was sent.
    if (call == "renew") {
        std::string renewed = SignSessionToken(options_.secret, {account->playerId, account->displayName,
                                                                 UnixNow() + options_.sessionSeconds, account->ticketGeneration});
        return Ok({{"session_ticket", renewed}});
    }

    if (call == "unlink") {
        std::string device;
        if (!TextField(j, "device_id", device, kMaxDeviceId)) return Fail(400, "InvalidDeviceId", "device_id must be a text");
        // No new ticket is returned, and the unlink ends the one used here, so the player has to
        // log in again.
        if (!store_->UnlinkDevice(account->playerId, device))
            return Fail(404, "DeviceNotLinked", "this device is not linked to the account");
        log_(ServerLogLevel::Info, "[Accounts] A device was unlinked from " + account->playerId);
        return Ok(json::object());
    }

    if (call == "statistics") {
        auto list = j.find("statistics");
        if (list == j.end() || !list->is_array() || list->size() > kMaxStatistics)
            return Fail(400, "InvalidParams", "statistics must be a list of at most 64 {name, value}");
        // The whole list is checked before the store is called, so one bad entry means none of the
        // update is stored. An empty list passes.
        std::vector<std::pair<std::string, int64_t>> values;
        for (const auto& entry : *list) {
            std::string name;
            if (!entry.is_object() || !TextField(entry, "name", name, kMaxStatisticName) || name.empty() ||
                !entry.contains("value") || !entry["value"].is_number_integer())
                return Fail(400, "InvalidParams", "each statistic is {name: text of 1 to 64 bytes, value: integer}");
            values.emplace_back(name, entry["value"].get<int64_t>());
        }
        if (!store_->UpdateStatistics(account->playerId, values))
            return Fail(500, "InternalError", "the statistics could not be stored");
        return Ok(json::object());
    }
    // Comes after the ticket check, so an unknown call without a valid ticket gets 401, not 404.
    return Fail(404, "UnknownCall", "no such account call");
}

}  // namespace kv::server
