#pragma once
// The remote service's per-engine state and its frame poll (docs/FrameOrder.md, step 2): the
// configuration fetch in flight, the push-message poll and the analytics batches, each a web
// request the poll looks at without waiting.
#include "engine/core/Engine.h"
#include "platform/remote.h"
#include "platform/web.h"

#include <map>
#include <string>
#include <vector>

namespace kv {

inline constexpr const char* kAnalyticsFile = "analytics.jsonl";
inline constexpr const char* kConfigCacheFile = "remote-config.json";

struct RemoteState final : EngineService, EngineSystem {
    RemoteState();
    ~RemoteState() override;
    static RemoteState& Get() { return Engine::Current().Service<RemoteState>(); }

    // Configuration.
    std::map<std::string, std::string> defaults, fetched, active;
    FetchStatus fetchStatus = FetchStatus::NoFetchYet;
    double fetchedAtUnix = 0.0;  ///< when `fetched` came from the server (seconds since 1970)
    std::string fetchedFrom;     ///< the server `fetched` came from
    WebRequestPtr fetch;
    std::vector<RemoteTaskPtr> fetchWaiters;

    // Messaging.
    Event<const std::string&> tokenReceived;
    Event<const RemoteMessage&> messageReceived;
    bool tokenSent = false;
    bool messagesStarted = false;  ///< the latest number is known; later ones are delivered
    int64_t lastMessage = 0;
    double nextMessagePoll = 0.0;
    WebRequestPtr messagePoll;
    bool messageWarned = false;

    // Analytics.
    std::vector<std::string> events;
    bool analyticsEnabled = true;
    bool appendWarned = false;
    double nextBatch = 0.0;
    WebRequestPtr batch;
    std::uintmax_t batchBytes = 0;  ///< of the file, covered by the batch in flight
    bool backlogTrimmed = false;
    bool batchWarned = false;

    void BeginFrame() override;

private:
    void PollFetch();
    void PollMessages(double now);
    void PollAnalytics(double now);
};

}  // namespace kv
