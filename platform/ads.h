#pragma once
// The advertising service and its privacy-consent form, as the game's ad placements use them.
//
// Our network is a house-ad network: every ad is one of the game's own promotional pictures.
// A load is answered after a configurable delay, filled or not by a configurable fill rate;
// showing an ad covers the screen with the picture, a countdown and a close button. A rewarded
// ad pays its reward only when the countdown completes; closing it early pays nothing. The
// service's clock is the engine's (realtimeSinceStartup), so the headless clock drives it.
//
// Every callback and event is raised on the main thread, inside a frame or inside the call.
#include "platform/engine.h"
#include "platform/event.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

enum class AdFormat { AppOpen, Interstitial, Rewarded };
enum class AppState { Foreground, Background };

const char* AdFormatName(AdFormat format);
const char* AppStateName(AppState state);  ///< "Foreground", "Background"

struct AdError {
    int code = 0;
    std::string message;
    std::string ToString() const;  ///< "Code: N, Message: ..."
};

/// What an impression earned: value in micros of the currency.
struct AdValue {
    int64_t valueMicros = 0;
    std::string currencyCode;
};

struct Reward {
    std::string type;
    double amount = 0.0;
};

/// Which network and which creative answered a request.
struct ResponseInfo {
    std::string responseId;
    std::string adapter;
    std::string picture;
    std::string ToString() const;
};

/// The house network's knobs; the game reads them from its config file.
struct AdNetworkSettings {
    double loadDelaySeconds = 1.0;  ///< from request to answer, engine seconds
    double fillRate = 1.0;          ///< share of requests answered with an ad, 0..1
    double countdownSeconds = 5.0;  ///< how long a shown ad runs before it ends by itself
    /// The promotional pictures, in rotation order (content asset names).
    std::vector<std::string> pictures = {"Promo_Trucks", "Promo_Online", "Promo_Liveries"};
    /// Unit identifier per placement name ("AppOpen", "Rewarded"...); the house network serves any.
    std::vector<std::pair<std::string, std::string>> unitIds;
    std::string testDeviceId;           ///< the developer's device, served test ads
    std::string consentTestDeviceHash;  ///< its hashed identifier, for the consent form's debug settings

    /// The placement's identifier, or "house-<placement>" when none is set.
    std::string UnitId(std::string_view placement) const {
        for (const auto& [name, id] : unitIds)
            if (name == placement && !id.empty()) return id;
        return "house-" + std::string(placement);
    }
};

struct RequestConfiguration {
    std::vector<std::string> testDeviceIds;
};

struct AdapterStatus {
    std::string name;
    std::string state;  ///< "Ready" or "NotReady"
};

/// One loaded full-screen ad. Handed out as a shared pointer by MobileAds::Load.
class Ad : public std::enable_shared_from_this<Ad> {
public:
    AdFormat format() const { return format_; }
    const std::string& unitId() const { return unitId_; }
    /// Loaded, never shown and not destroyed, and no other ad covers the screen.
    bool CanShowAd() const;
    /// Shows an app-open or interstitial ad (a rewarded ad shown this way pays nothing).
    void Show();
    /// Shows a rewarded ad; `onReward` runs once, when the countdown completes.
    void Show(std::function<void(const Reward&)> onReward);
    /// Forgets the ad; a showing one is taken off the screen without its closed event.
    void Destroy();
    bool destroyed() const { return destroyed_; }
    bool showing() const { return showing_; }
    ResponseInfo GetResponseInfo() const { return response_; }

    Event<AdValue> OnAdPaid;
    Event<> OnAdImpressionRecorded;
    Event<> OnAdClicked;
    Event<> OnAdFullScreenContentOpened;
    Event<> OnAdFullScreenContentClosed;
    Event<AdError> OnAdFullScreenContentFailed;

    // ---- used by the service ----
    Ad(AdFormat format, std::string unitId, ResponseInfo response)
        : format_(format), unitId_(std::move(unitId)), response_(std::move(response)) {}
    void Finish(bool completed);  ///< the overlay ended: by the countdown, or closed early

private:
    AdFormat format_;
    std::string unitId_;
    ResponseInfo response_;
    std::function<void(const Reward&)> onReward_;
    bool shown_ = false;
    bool showing_ = false;
    bool destroyed_ = false;
};
using AdPtr = std::shared_ptr<Ad>;

/// The service: start-up, request configuration, loading, app state and the overlay.
class MobileAds {
public:
    using LoadCallback = std::function<void(AdPtr ad, std::optional<AdError> error)>;
    /// Null status means the start-up failed.
    using InitCallback = std::function<void(const std::vector<AdapterStatus>* status)>;

    static void Configure(AdNetworkSettings settings);
    static const AdNetworkSettings& settings();

    static void SetiOSAppPauseOnBackground(bool pause);
    static void SetRaiseAdEventsOnMainThread(bool value);
    static void SetRequestConfiguration(RequestConfiguration configuration);
    static const RequestConfiguration& requestConfiguration();
    /// Answers on the next frame with the adapters' states.
    static void Initialize(InitCallback onComplete);
    static bool initialized();

    /// Requests an ad for a unit; the answer comes loadDelaySeconds later, on a frame.
    static void Load(AdFormat format, std::string unitId, LoadCallback onLoaded);
    /// Requests still waiting for their answer.
    static int pendingLoads();

    /// The ad now covering the screen, or null.
    static AdPtr showing();
    /// Closes the ad now shown, as its close button does (early for a rewarded ad).
    static void CloseShowing();

    /// The platform's app-state change: the window front end calls it on focus gained / lost.
    static void SetAppState(AppState state);
    static AppState appState();
    static Event<AppState>& appStateChanged();

    /// The developer's view of the placements and their state, written to the log.
    static void OpenAdInspector();
};

// ---------------------------------------------------------------------------------------------
// Consent

struct FormError {
    int code = 0;
    std::string message;
};

enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };
enum class DebugGeography { Disabled, EEA, NotEEA };
const char* ConsentStatusName(ConsentStatus status);

struct ConsentDebugSettings {
    DebugGeography geography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings debugSettings;
};

/// The player's answer to the consent form, kept in the data folder (in memory without one).
class ConsentInformation {
public:
    /// Answers on the next frame; the status becomes Required until the player has answered.
    static void Update(ConsentRequestParameters parameters, std::function<void(std::optional<FormError>)> onDone);
    static ConsentStatus consentStatus();
    static bool IsConsentFormAvailable();
    /// True once the player accepted; false when declined or not asked.
    static bool accepted();
    /// Stores an answer as the form's buttons do (the console and tests answer this way).
    static void Record(bool accept);
    /// Forgets the stored answer (the privacy settings' "reset").
    static void Reset();
};

class ConsentForm;
using ConsentFormPtr = std::shared_ptr<ConsentForm>;

/// The consent form: shown as an overlay "ConsentOverlay" with "ButtonAccept" and "ButtonDecline".
class ConsentForm : public std::enable_shared_from_this<ConsentForm> {
public:
    /// Answers on the next frame with a form, or an error when no update was requested.
    static void Load(std::function<void(ConsentFormPtr form, std::optional<FormError> error)> onLoaded);
    /// Shows the form; `onDismissed` runs once the player has answered.
    void Show(std::function<void(std::optional<FormError>)> onDismissed);
    /// Answers the form as its buttons do.
    void Answer(bool accept);
    bool shown() const { return shown_; }

private:
    std::function<void(std::optional<FormError>)> onDismissed_;
    bool shown_ = false;
    bool used_ = false;
};

// ---------------------------------------------------------------------------------------------
// Device identity

class Device {
public:
    /// A UUID made on the first run and kept in the data folder ("device-id"); without a data
    /// folder it lives as long as the engine.
    static const std::string& deviceUniqueIdentifier();
};

/// The MD5 digest (RFC 1321) of the bytes, as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

}  // namespace kv
