#pragma once
// The house-ad network's per-engine state: settings, requests waiting for their answer, the
// ad on screen with its overlay, the app state and the consent answer. It takes part in the
// frame (BeginFrame) to answer requests and run the overlay's countdown on the engine clock.
#include "engine/core/Engine.h"
#include "platform/ads.h"
#include "platform/ui.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct AdsState final : EngineService, EngineSystem {
    AdsState();
    ~AdsState() override;
    static AdsState& Get() { return Engine::Current().Service<AdsState>(); }

    SystemSlot slot() const override { return SystemSlot::Ads; }
    void BeginFrame() override;
    /// Runs `fn` on the first frame at or after `due` (engine real time).
    void At(double due, std::function<void()> fn);
    static double Now() { return Time::realtimeSinceStartup(); }

    void OpenOverlay(const AdPtr& ad);
    void CloseOverlay();
    void FinishShowing(bool completed);

    Engine* engine = nullptr;
    AdNetworkSettings settings;
    RequestConfiguration request;
    bool initialized = false;
    uint64_t requests = 0;      // load requests so far, for the fill rate
    std::size_t nextPicture = 0;
    int pending = 0;            // loads not answered yet

    struct Timed {
        double due;
        uint64_t order;
        std::function<void()> fn;
    };
    std::vector<Timed> timed;
    uint64_t timedOrder = 0;

    AdPtr showing;
    Ref<GameObject> overlay;
    Ref<Text> countdown;
    double shownAt = 0.0;

    AppState appState = AppState::Foreground;
    Event<AppState> appStateChanged;

    // Consent.
    bool consentUpdated = false;
    std::optional<bool> memoryAnswer;  // used when there is no data folder, or its file cannot be written
    bool consentOutsideEEA = false;
    Ref<GameObject> consentOverlay;
    std::shared_ptr<ConsentForm> consentForm;  // the form on screen

    std::string deviceId;
};

}  // namespace kv
