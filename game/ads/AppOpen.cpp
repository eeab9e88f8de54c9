/*
 * Holds at most one app open ad and tries to show it whenever the app comes to the foreground.
 * Start subscribes to app state changes and initializes the ads library, whose callback requests
 * the first ad. A loaded ad is stored with an expiry time and gets its event handlers; closing it
 * after a showing requests its successor.
 */
#include "game/ads/AppOpen.h"

namespace kv {

void AppOpen::Start() {
    // The callbacks may run long after Start returns, so they hold a Ref and test it before
    // touching the object.
    Ref<AppOpen> self = this;
    appState_ = MobileAds::appStateChanged().AddListener([self](AppState state) {
        if (self) self->OnAppStateChanged(state);
    });
    MobileAds::Initialize([self](const std::vector<AdapterStatus>*) {
        if (self) self->LoadAd();
    });
}

void AppOpen::OnDestroy() { MobileAds::appStateChanged().RemoveListener(appState_); }

// The null test must come first, as CanShowAd is called through the pointer. At exactly
// _expireTime the ad no longer counts as ready.
bool AppOpen::IsAdReady() const { return _appOpenAd && _appOpenAd->CanShowAd() && now() < _expireTime; }

void AppOpen::LoadAd() {
    // The old ad is dropped before the request, so nothing is ready until the load succeeds, and a
    // failed load leaves _appOpenAd null.
    if (_appOpenAd) DestroyAd();
    Log::Info("Loading app open ad.");
    Ref<AppOpen> self = this;
    MobileAds::Load(AdFormat::AppOpen, adUnitId, [self](AdPtr ad, std::optional<AdError> error) {
        if (error) {
            Log::Error("App open ad failed to load an ad with error : {}", error->ToString());
            return;
        }
        if (!ad) {
            Log::Error("Unexpected error: App open ad load event fired with  null ad and null error.");
            return;
        }
        // Tested after the error branches, so a failed load is logged even when the object is
        // gone.
        if (!self) return;
        Log::Info("App open ad loaded with response : {}", ad->GetResponseInfo().ToString());
        self->_appOpenAd = ad;
        // The lifetime runs from the load's completion, not from the request.
        self->_expireTime = self->now() + TIMEOUT;
        self->RegisterEventHandlers(ad);
    });
}

void AppOpen::RegisterEventHandlers(const AdPtr& ad) {
    ad->OnAdPaid.AddListener([](AdValue value) {
        Log::Info("App open ad paid {} {}.", value.valueMicros, value.currencyCode);
    });
    ad->OnAdImpressionRecorded.AddListener([] { Log::Info("App open ad recorded an impression."); });
    ad->OnAdClicked.AddListener([] { Log::Info("App open ad was clicked."); });
    ad->OnAdFullScreenContentOpened.AddListener([] { Log::Info("App open ad full screen content opened."); });
    Ref<AppOpen> self = this;
    ad->OnAdFullScreenContentClosed.AddListener([self] {
        Log::Info("App open ad full screen content closed.");
        // _appOpenAd still points at the ad just closed; LoadAd destroys it before requesting
        // another.
        if (self) self->LoadAd();
    });
    ad->OnAdFullScreenContentFailed.AddListener([](AdError error) {
        Log::Error("App open ad failed to open full screen content with error : {}", error.ToString());
    });
}

void AppOpen::OnAppStateChanged(AppState state) {
    Log::Info("App State changed to : {}", AppStateName(state));
    if (state == AppState::Foreground) ShowAd();
}

void AppOpen::ShowAd() {
    // An expired ad stays loaded and is never shown; only a closed ad brings the next load.
    if (IsAdReady()) {
        Log::Info("Showing app open ad.");
        _appOpenAd->Show();
        return;
    }
    Log::Error("App open ad is not ready yet.");
}

void AppOpen::DestroyAd() {
    if (!_appOpenAd) return;
    Log::Info("Destroying app open ad.");
    _appOpenAd->Destroy();
    // Clearing the pointer makes a second call harmless and IsAdReady false.
    _appOpenAd = nullptr;
}

void AppOpen::Inspect(Inspector& inspector) {
    inspector.Field("TIMEOUT", fmt::format("{}h", TIMEOUT.count()));
    auto expire = std::chrono::duration_cast<std::chrono::seconds>(_expireTime.time_since_epoch()).count();
    inspector.Field("_expireTime", static_cast<int64_t>(expire));  // seconds since 1970, UTC
    inspector.Field("_appOpenAd", _appOpenAd != nullptr);
    InspectFields(inspector, *this, inspected);
    inspector.Field("ready", IsAdReady());
    inspector.Bind("LoadAd", this, &AppOpen::LoadAd);
    inspector.Bind("ShowAd", this, &AppOpen::ShowAd);
    inspector.Bind("DestroyAd", this, &AppOpen::DestroyAd);
}

}  // namespace kv
