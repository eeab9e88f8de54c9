/*
 * Turns account calls into web requests and their JSON answers into finished tasks. The Account
 * functions build a body and hand it to Send, which posts it and queues the request beside its
 * task; BeginFrame later takes out the finished requests and Answer fills their tasks, so the game
 * watches a task instead of blocking. The session ticket is the shared state: answers bring it,
 * Send adds it to the calls other than Login, RenewWhenDue keeps it fresh and a 401 drops it. With
 * an empty server URL, Send returns a failed task and posts nothing.
 */
#include "services/account/AccountState.h"

#include "platform/engine.h"
#include "platform/log.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kv {

namespace {

const PerRun<AccountSettings> accountSettings;
AccountSettings& Settings() { return accountSettings; }

// Gives back a task that is already done, so a call refused before it is sent looks to the caller
// like one the service refused. The HTTP code 0 keeps a status out of the report.
AccountTaskPtr Failed(std::string error, std::string message) {
    auto task = std::make_shared<AccountTask>();
    task->error = {std::move(error), std::move(message), 0};
    task->failed = true;
    task->done = true;
    return task;
}

}  // namespace

// Joins the parts that are there: "ServiceError", 503 and "busy" give "ServiceError (503): busy",
// while code 0 and an empty message leave just "ServiceError".
std::string AccountError::GenerateErrorReport() const {
    std::string report = error.empty() ? "Error" : error;
    if (httpCode != 0) report += " (" + std::to_string(httpCode) + ")";
    if (!errorMessage.empty()) report += ": " + errorMessage;
    return report;
}

AccountState::AccountState() { Engine::Current().AddSystem(this); }
AccountState::~AccountState() {
    // At shutdown the engine may already be gone, and Current() is asked for only while one
    // exists.
    if (Engine::Exists()) Engine::Current().RemoveSystem(this);
}

AccountTaskPtr AccountState::Send(Call call, const std::string& path, std::string body) {
    const AccountSettings& s = Settings();
    if (s.serverUrl.empty()) return Failed("ServiceUnavailable", "no account server is configured");
    if (call != Call::Login) {
        if (sessionTicket.empty()) return Failed("NotAuthenticated", "sign in first");
        // The body has to be valid JSON here, because this parse throws on bad input; callers
        // without fields of their own pass "{}".
        auto j = nlohmann::json::parse(body);
        j["session_ticket"] = sessionTicket;
        body = j.dump();
    }
    WebLimits limits;
    limits.timeoutSeconds = s.timeoutSeconds;
    // Connecting may not take longer than the whole request: with a 5 second timeout, a longer
    // connect limit is cut to 5.
    limits.connectTimeoutSeconds = std::min(s.timeoutSeconds, limits.connectTimeoutSeconds);
    limits.maxBytes = 64 * 1024;
    limits.maxRedirects = 0;  // the ticket and the device identifier go to the configured server only
    auto task = std::make_shared<AccountTask>();
    pending.push_back({call, WebRequest::Post(s.serverUrl + "/account/" + path, std::move(body), "application/json", limits), task});
    return task;
}

void AccountState::BeginFrame() {
    // Answers may send further calls: take the finished ones out first.
    std::vector<Pending> finished;
    // Unfinished calls move to the front and finished ones to the back, both in the order they
    // were sent, so answers are handled in that order.
    auto done = std::stable_partition(pending.begin(), pending.end(), [](const Pending& p) { return !p.request->isDone(); });
    std::move(done, pending.end(), std::back_inserter(finished));
    pending.erase(done, pending.end());
    for (auto& p : finished) Answer(p);
    RenewWhenDue();
}

void AccountState::RenewWhenDue() {
    // A ticket received at 1000 s is due at 2800 s. The retry mark then becomes 1060, which makes
    // the next attempt due at 2860 unless an answer resets it first.
    if (sessionTicket.empty() || Time::realtimeSinceStartup() - ticketTime < kRenewSeconds) return;
    for (const auto& p : pending)
        if (p.call == Call::Renew) return;
    // Without an answer it tries again a minute later, well before the hour runs out.
    ticketTime = Time::realtimeSinceStartup() - kRenewSeconds + 60.0;
    // Nobody holds the returned task; the new ticket arrives through Answer like that of the other
    // calls.
    Send(Call::Renew, "renew", "{}");
}

void AccountState::Answer(Pending& p) {
    AccountTask& task = *p.task;
    const WebRequest& r = *p.request;
    // With exceptions off, a broken body gives a discarded value that is not an object, so it
    // takes the failure path below and `text` returns empty strings for it.
    auto j = nlohmann::json::parse(r.text(), nullptr, false);
    auto text = [&j](const char* key) {
        return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
    };
    if (!r.succeeded() || !j.is_object()) {
        task.failed = true;
        task.error.httpCode = r.responseCode();
        task.error.error = text("error");
        task.error.errorMessage = text("message");
        // The service named no error, so one is made up from the transport: code 0 means no HTTP
        // answer came at all, other codes become "ServiceError".
        if (task.error.error.empty()) {
            task.error.error = r.responseCode() == 0 ? "ConnectionError" : "ServiceError";
            task.error.errorMessage = r.succeeded() ? "the answer is not JSON" : r.error();
        }
        // A ticket the service no longer takes is of no use to the rooms either.
        if (r.responseCode() == 401) sessionTicket.clear();
        task.done = true;
        return;
    }
    task.playFabId = text("player_id");
    task.displayName = text("display_name");
    task.newlyCreated = j.value("newly_created", false);
    // An answer without a ticket leaves the current one and its age alone; a new one restarts the
    // renewal clock.
    if (std::string ticket = text("session_ticket"); !ticket.empty()) {
        sessionTicket = ticket;
        ticketTime = Time::realtimeSinceStartup();
    }
    if (p.call == Call::Login) playerId = task.playFabId;
    task.done = true;
}

// ---- the platform API ----

void Account::Configure(AccountSettings settings) {
    while (!settings.serverUrl.empty() && settings.serverUrl.back() == '/') settings.serverUrl.pop_back();
    // Trailing slashes are stripped by now, so Send can append "/account/" without doubling one.
    Settings() = std::move(settings);
}
const AccountSettings& Account::settings() { return Settings(); }

AccountTaskPtr Account::LoginWithAndroidDeviceID(const std::string& androidDeviceId, bool createAccount) {
    nlohmann::json body = {{"title_id", Settings().titleId}, {"device_id", androidDeviceId}, {"create_account", createAccount}};
    return AccountState::Get().Send(AccountState::Call::Login, "login", body.dump());
}

AccountTaskPtr Account::GetAccountInfo() {
    return AccountState::Get().Send(AccountState::Call::Info, "info", "{}");
}

AccountTaskPtr Account::UpdateUserTitleDisplayName(const std::string& displayName) {
    std::string body;
    // dump() throws on text that is not valid UTF-8; the caller gets a failed task instead of an
    // exception.
    try {
        body = nlohmann::json{{"display_name", displayName}}.dump();
    } catch (const nlohmann::json::exception&) {
        return Failed("InvalidDisplayName", "the name is not valid UTF-8");
    }
    return AccountState::Get().Send(AccountState::Call::DisplayName, "display-name", body);
}

AccountTaskPtr Account::UnlinkAndroidDeviceID(const std::string& androidDeviceId) {
    nlohmann::json body = {{"device_id", androidDeviceId}};
    return AccountState::Get().Send(AccountState::Call::Unlink, "unlink", body.dump());
}

AccountTaskPtr Account::UpdatePlayerStatistics(const std::vector<StatisticUpdate>& statistics) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& s : statistics) list.push_back({{"name", s.StatisticName}, {"value", s.Value}});
    return AccountState::Get().Send(AccountState::Call::Statistics, "statistics", nlohmann::json{{"statistics", list}}.dump());
}

// Works on this side alone: no call goes out, and IsClientLoggedIn turns false at once because it
// looks at nothing but the ticket.
void Account::ForgetAllCredentials() {
    auto& s = AccountState::Get();
    s.sessionTicket.clear();
    s.playerId.clear();
}

bool Account::IsClientLoggedIn() { return !AccountState::Get().sessionTicket.empty(); }

const std::string& Account::SessionTicket() { return AccountState::Get().sessionTicket; }

}  // namespace kv
