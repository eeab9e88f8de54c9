/*
 * Runs remote configuration, messages and analytics upload against one configured server, without
 * blocking the game. The public calls work on a shared RemoteState, which registers itself with
 * the engine when first used; its BeginFrame then polls the running requests each frame and starts
 * new ones. A configuration fetch fills the fetched values and the cache file, and only
 * ActivateAsync makes them visible to GetValue. Messages are followed by a rising id, and
 * analytics events leave their file only after the server has accepted them.
 */
#include "services/remote/RemoteState.h"

#include "platform/ads.h"
#include "platform/files.h"
#include "platform/log.h"
#include "services/remote/AnalyticsBacklog.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv {

namespace fs = std::filesystem;

namespace {

const PerRun<RemoteSettings> remoteSettings;
RemoteSettings& Settings() { return remoteSettings; }

// Wall-clock time, because the fetch time is saved and compared in later runs; the polls use the
// time since startup instead.
double NowUnix() {
    return std::chrono::duration<double>(Time::now().time_since_epoch()).count();
}

// Gives an empty path when there is no data directory. Callers must test for that, and then go
// without the file.
fs::path DataFile(const char* name) {
    const std::string& data = Application::persistentDataPath();
    return data.empty() ? fs::path() : fs::path(data) / name;
}

// A task that is already complete, for calls whose work is finished on return but whose interface
// is asynchronous.
RemoteTaskPtr Done() {
    auto task = std::make_shared<RemoteTask>();
    task->Complete();
    return task;
}

// The last fetched values, kept so that a fetch within the cache age needs no server.
void SaveCache(const RemoteState& s) {
    fs::path file = DataFile(kConfigCacheFile);
    if (file.empty()) return;
    // Keeps the fetched values, not the active ones, so after a restart they still have to be
    // activated.
    std::string text =
        nlohmann::json{{"fetched_unix", s.fetchedAtUnix}, {"server", s.fetchedFrom}, {"values", s.fetched}}.dump();
    std::string error;
    if (!Files::WriteAllBytes(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error))
        Log::Warning("[RemoteConfig] Cannot keep the fetched values: {}", error);
}

// A missing file is the normal first run and stays silent; a damaged one is reported and ignored,
// leaving the state empty so that the next fetch asks the server.
void LoadCache(RemoteState& s) {
    fs::path file = DataFile(kConfigCacheFile);
    if (file.empty()) return;
    FileResult read = ReadRegularFile(file, 1u << 20);
    if (read.status == FileStatus::Missing) return;
    if (!read.ok()) {
        Log::Warning("[RemoteConfig] {} {}; it is ignored", file.string(),
                     read.status == FileStatus::Failed ? "cannot be read: " + read.error : read.error);
        return;
    }
    // The false turns exceptions off: broken text gives a discarded value, which fails the
    // is_object test below.
    auto j = nlohmann::json::parse(read.bytes, nullptr, false);
    if (!j.is_object() || !j.contains("values") || !j["values"].is_object() || !j.contains("fetched_unix") ||
        !j["fetched_unix"].is_number()) {
        Log::Warning("[RemoteConfig] {} is not a kept configuration; it is ignored", file.string());
        return;
    }
    for (const auto& [k, v] : j["values"].items())
        if (v.is_string()) s.fetched[k] = v.get<std::string>();
    s.fetchedAtUnix = j["fetched_unix"].get<double>();
    // Without a server name fetchedFrom stays empty, and ForgetOtherServersValues then drops the
    // values as soon as a server is configured.
    if (j.contains("server") && j["server"].is_string()) s.fetchedFrom = j["server"].get<std::string>();
}

std::string Base() { return Settings().serverUrl; }

// Kept values name addresses on the server they came from; another server's (an earlier run's
// embedded server, whose port something else may hold now) are forgotten.
void ForgetOtherServersValues(RemoteState& s) {
    // A fetch time of 0 means that nothing was fetched, so there is nothing to forget. The active
    // values are left alone here.
    if (s.fetchedAtUnix <= 0 || s.fetchedFrom == Base()) return;
    s.fetched.clear();
    s.fetchedAtUnix = 0.0;
    s.fetchedFrom.clear();
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "?";
}

// Registering is what gets BeginFrame called. The cache is loaded here, so every use through Get
// already sees the kept values.
RemoteState::RemoteState() {
    Engine::Current().AddSystem(this);
    LoadCache(*this);
}
RemoteState::~RemoteState() {
    // At shutdown the engine may be gone before this object, and then there is no list left to
    // leave.
    if (Engine::Exists()) Engine::Current().RemoveSystem(this);
}

// Trailing slashes go because paths such as "/config" are appended to the address, and because the
// address is compared as text with the one in the cache.
void RemoteService::Configure(RemoteSettings settings) {
    while (!settings.serverUrl.empty() && settings.serverUrl.back() == '/') settings.serverUrl.pop_back();
    Settings() = std::move(settings);
}
const RemoteSettings& RemoteService::settings() { return Settings(); }

// The task completes even without a server; callers must look at its status to learn whether one
// is configured. No request is made to see if it answers.
RemoteTaskPtr RemoteService::CheckAndFixDependenciesAsync() {
    auto task = Done();
    task->status = Base().empty() ? DependencyStatus::UnavailableOther : DependencyStatus::Available;
    RemoteState::Get();  // the poll starts with the first use
    return task;
}

// ---- configuration ----

bool ConfigValue::TryDouble(double& out) const {
    const char* begin = StringValue.data();
    const char* end = begin + StringValue.size();
    // The whole string must be a plain decimal: "1.5" is read, while "1.5s" and "1e3" stop early
    // and are refused.
    auto [ptr, ec] = std::from_chars(begin, end, out, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || StringValue.empty()) {
        // from_chars may already have stored the number in front of the bad rest, so out is set
        // back to 0.
        out = 0.0;
        return false;
    }
    return true;
}
// The result of TryDouble can be ignored, as it leaves 0 on failure. A caller that must tell a
// real 0 from a bad value uses TryDouble itself.
double ConfigValue::DoubleValue() const {
    double v = 0.0;
    TryDouble(v);
    return v;
}
// Whole numbers only: "42" gives 42, but "42.0", an empty string and a number too large for long
// long all give 0.
long long ConfigValue::LongValue() const {
    long long v = 0;
    auto [ptr, ec] = std::from_chars(StringValue.data(), StringValue.data() + StringValue.size(), v);
    return ec == std::errc() && ptr == StringValue.data() + StringValue.size() ? v : 0;
}
// The match is exact, so "True" or " 1" is false, like any other text.
bool ConfigValue::BooleanValue() const {
    return StringValue == "true" || StringValue == "1" || StringValue == "yes" || StringValue == "on";
}

// Adds to the defaults already set: a repeated key takes the new value and other keys stay.
RemoteTaskPtr RemoteConfig::SetDefaultsAsync(const std::vector<std::pair<std::string, std::string>>& defaults) {
    auto& s = RemoteState::Get();
    for (const auto& [k, v] : defaults) s.defaults[k] = v;
    return Done();
}

RemoteTaskPtr RemoteConfig::FetchAsync() { return FetchAsync(12 * 3600.0); }

// Three ways out: failed at once without a server, complete at once while the kept values are
// young enough, or waiting for PollFetch. Values from another server are forgotten first, or their
// age could wrongly satisfy the cache test.
RemoteTaskPtr RemoteConfig::FetchAsync(double maxCacheAgeSeconds) {
    auto& s = RemoteState::Get();
    ForgetOtherServersValues(s);
    auto task = std::make_shared<RemoteTask>();
    if (Base().empty()) {
        s.fetchStatus = FetchStatus::Failure;
        task->Fail("no server is configured");
        return task;
    }
    // Values fetched 3600 seconds ago satisfy the default age of 43200, so no request is made.
    if (s.fetchedAtUnix > 0 && NowUnix() - s.fetchedAtUnix < maxCacheAgeSeconds) {
        s.fetchStatus = FetchStatus::Success;
        task->Complete();
        return task;
    }
    // Calls made while a request is running join it: each gets its own task, and PollFetch
    // finishes them all with the same result.
    s.fetchWaiters.push_back(task);
    if (!s.fetch) {
        s.fetchStatus = FetchStatus::Pending;
        WebLimits limits;
        limits.timeoutSeconds = 10.0;
        limits.maxBytes = 256u << 10;
        s.fetch = WebRequest::Get(Base() + "/config", limits);
    }
    return task;
}

void RemoteState::PollFetch() {
    if (!fetch || !fetch->isDone()) return;
    // Taken out of the member first, so that a later FetchAsync can start a new request.
    auto request = std::move(fetch);
    fetch.reset();
    std::string error = request->error();
    if (request->succeeded()) {
        auto j = nlohmann::json::parse(request->text(), nullptr, false);
        if (j.is_object() && j.contains("values") && j["values"].is_object()) {
            // Cleared only once the answer has proved to be a configuration. A failed fetch keeps
            // the earlier values, and a key the server no longer sends disappears.
            fetched.clear();
            for (const auto& [k, v] : j["values"].items())
                if (v.is_string()) fetched[k] = v.get<std::string>();
            // Time and server are set before SaveCache, which writes both to the file.
            fetchedAtUnix = NowUnix();
            fetchedFrom = Base();
            SaveCache(*this);
        } else {
            error = "the answer is no configuration";
        }
    }
    fetchStatus = error.empty() ? FetchStatus::Success : FetchStatus::Failure;
    if (!error.empty()) Log::Warning("[RemoteConfig] Fetch failed: {}", error);
    for (auto& task : fetchWaiters) {
        if (error.empty()) task->Complete();
        else task->Fail(error);
    }
    fetchWaiters.clear();
}

// Separating this from the fetch lets the game choose when values change. The comparison must come
// before the assignment, or changed would always be false. If the fetched values were just
// forgotten, the active ones become empty and GetValue falls back to the defaults.
RemoteTaskPtr RemoteConfig::ActivateAsync() {
    auto& s = RemoteState::Get();
    ForgetOtherServersValues(s);
    auto task = Done();
    task->changed = s.active != s.fetched;
    s.active = s.fetched;
    return task;
}

FetchStatus RemoteConfig::lastFetchStatus() { return RemoteState::Get().fetchStatus; }

// An active value wins over a default. A key found in neither gives a default-built ConfigValue,
// and values that are fetched but not yet activated are not looked at.
ConfigValue RemoteConfig::GetValue(std::string_view key) {
    auto& s = RemoteState::Get();
    std::string k(key);
    if (auto it = s.active.find(k); it != s.active.end()) return {it->second, ConfigValue::Source::Remote};
    if (auto it = s.defaults.find(k); it != s.defaults.end()) return {it->second, ConfigValue::Source::Default};
    return {};
}

// ---- messaging ----

Event<const std::string&>& Messaging::TokenReceived() { return RemoteState::Get().tokenReceived; }
Event<const RemoteMessage&>& Messaging::MessageReceived() { return RemoteState::Get().messageReceived; }
RemoteTaskPtr Messaging::RequestPermissionAsync() {
    Log::Info("[Messaging] The desktop shows messages without asking: permission granted");
    return Done();
}

// Without a server or a listener nothing is asked for. An answer is handled before the next
// request is considered, so at most one runs at a time.
void RemoteState::PollMessages(double now) {
    if (Base().empty() || (messageReceived.listenerCount() == 0 && tokenReceived.listenerCount() == 0)) return;
    if (!tokenSent && tokenReceived.listenerCount() > 0) {
        // Set before the event is raised, so the token goes out once for this RemoteState.
        tokenSent = true;
        tokenReceived.Invoke("desktop-" + Device::deviceUniqueIdentifier());
    }
    if (messagePoll && messagePoll->isDone()) {
        auto request = std::move(messagePoll);
        messagePoll.reset();
        // A failed request becomes a null value, so it takes the same branch as an answer in the
        // wrong form.
        auto j = request->succeeded() ? nlohmann::json::parse(request->text(), nullptr, false) : nlohmann::json();
        if (!j.is_object() || !j.contains("latest") || !j["latest"].is_number_integer()) {
            // Warns once rather than at every poll; reading a later message list allows the next
            // warning.
            if (!messageWarned) Log::Warning("[Messaging] No messages from {}: {}", Base(), request->succeeded() ? "not a message list" : request->error());
            messageWarned = true;
        } else if (!messagesStarted) {
            // The first good answer only marks where to start: if latest is 41, older messages are
            // not delivered, and the next request asks for those after 41.
            messagesStarted = true;
            lastMessage = j["latest"].get<int64_t>();
        } else if (j.contains("messages") && j["messages"].is_array()) {
            messageWarned = false;
            for (const auto& m : j["messages"]) {
                if (!m.is_object() || !m.contains("id") || !m["id"].is_number_integer()) continue;
                RemoteMessage message;
                message.id = m["id"].get<int64_t>();
                // Ids must rise within a list as well: after 43 has been delivered, a 42 behind it
                // is passed over. This also keeps a repeated message from being delivered twice.
                if (message.id <= lastMessage) continue;
                lastMessage = message.id;
                if (m.contains("data") && m["data"].is_object())
                    for (const auto& [k, v] : m["data"].items())
                        if (v.is_string()) message.Data[k] = v.get<std::string>();
                messageReceived.Invoke(message);
            }
        }
    }
    if (messagePoll || now < nextMessagePoll) return;
    // Counted from the start of this request; one that takes longer than the interval delays the
    // next until it is done.
    nextMessagePoll = now + Settings().messagePollSeconds;
    WebLimits limits;
    limits.timeoutSeconds = 5.0;
    limits.maxBytes = 256u << 10;
    messagePoll = WebRequest::Get(messagesStarted ? Base() + "/messages?after=" + std::to_string(lastMessage)
                                                  : Base() + "/messages",
                                  limits);
}

// ---- analytics batches ----

void RemoteState::PollAnalytics(double now) {
    fs::path file = DataFile(kAnalyticsFile);
    if (file.empty()) return;
    if (!backlogTrimmed) {
        // Once a run, before anything is read: a backlog of months offline stays a few MB.
        backlogTrimmed = true;
        // Comes before the server test, so the file is kept within bounds even in runs without a
        // server. No batch is in flight yet, so the cut cannot upset batchBytes.
        AnalyticsTrim trim = AnalyticsBacklog::Trim(file, AnalyticsBacklog::kMaxBytes);
        if (trim.trimmed)
            Log::Warning("[Analytics] {} held more than {} MB of unsent events: the oldest {} ({} bytes) were dropped",
                         kAnalyticsFile, AnalyticsBacklog::kMaxBytes >> 20, trim.events, trim.bytes);
        else if (!trim.error.empty())
            Log::Warning("[Analytics] {} holds more than {} MB of unsent events and could not be cut: {}",
                         kAnalyticsFile, AnalyticsBacklog::kMaxBytes >> 20, trim.error);
    }
    if (Base().empty()) return;
    if (batch && batch->isDone()) {
        auto request = std::move(batch);
        batch.reset();
        if (request->succeeded()) {
            // Drop the lines the server has; lines appended since stay for the next batch.
            std::string error;
            // batchBytes counts from the start of the file and still fits, because no other batch
            // is read or dropped while this one is in flight. On failure the file is left as it
            // is, and the next batch starts with the same lines.
            if (!AnalyticsBacklog::DropFront(file, batchBytes, error))
                Log::Warning("[Analytics] Sent events could not be removed from {}: {}", kAnalyticsFile, error);
            batchWarned = false;
        } else if (!batchWarned) {
            batchWarned = true;
            Log::Warning("[Analytics] The server cannot be reached ({}); events stay in {} and go later",
                         request->error(), kAnalyticsFile);
        }
    }
    if (batch || now < nextBatch) return;
    // Set before looking for events, so an empty or missing file is also checked only once per
    // interval.
    nextBatch = now + Settings().analyticsBatchSeconds;
    if (!Files::Exists(file)) return;
    WebLimits limits;
    limits.timeoutSeconds = 10.0;
    // The same 64 KiB bounds the body read below. It is more than the longest line allowed, so a
    // valid event always fits into an empty batch.
    limits.maxBytes = 64u << 10;
    AnalyticsBatch next = AnalyticsBacklog::ReadBatch(file, Settings().analyticsBatchSize, limits.maxBytes);
    if (next.skipped > 0)
        Log::Warning("[Analytics] {} line(s) of {} longer than {} bytes are no events; they are dropped", next.skipped,
                     kAnalyticsFile, AnalyticsBacklog::kMaxLineBytes);
    if (next.lines == 0) {
        std::string error;
        // Bytes without events mean blank or overlong lines at the front. They are dropped now,
        // since no upload will follow to remove them and the next read would meet them again.
        if (next.bytes > 0 && !AnalyticsBacklog::DropFront(file, next.bytes, error))
            Log::Warning("[Analytics] Damaged lines could not be removed from {}: {}", kAnalyticsFile, error);
        return;
    }
    // Remembered until the answer comes. It covers skipped lines too, which therefore leave the
    // file together with the events around them.
    batchBytes = next.bytes;
    batch = WebRequest::Post(Base() + "/analytics", std::move(next.body), "application/x-ndjson", limits);
}

// Requests are finished and tasks and events raised from here, so listeners run within the frame.
// Both timed polls use the same now.
void RemoteState::BeginFrame() {
    double now = Time::realtimeSinceStartup();
    PollFetch();
    PollMessages(now);
    PollAnalytics(now);
}

}  // namespace kv
