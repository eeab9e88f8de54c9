/*
 * Runs a cycle of load, show, close and reload around a single ad pointer. Start requests the
 * first ad, and the callback stores it and hooks its close event. Closing calls LoadAd again,
 * which destroys the used ad before it requests the next. Failures to load or open are only logged
 * and start no new request.
 */
#include "game/ads/Interstitial.h"

namespace kv {

void Interstitial::Start() { LoadAd(); }

void Interstitial::LoadAd() {
    if (_interstitialAd) DestroyAd();
    Ref<Interstitial> self = this;
    MobileAds::Load(AdFormat::Interstitial, adUnitId, [self](AdPtr ad, std::optional<AdError> error) {
        if (error) {
            Log::Error("Interstitial ad failed to load an ad with error : {}", error->ToString());
            return;
        }
        if (!ad) {
            Log::Error("Interstitial load event fired with null ad and null error.");
            return;
        }
        if (!self) return;
        self->_interstitialAd = ad;
        // Listeners belong to this one ad object, so each newly loaded ad has to be given its own.
        ad->OnAdFullScreenContentClosed.AddListener([self] {
            Log::Info("Interstitial ad full screen content closed.");
            if (self) self->LoadAd();
        });
        ad->OnAdFullScreenContentFailed.AddListener([](AdError) { Log::Error("Interstitial ad failed to open"); });
    });
}

void Interstitial::ShowAd() {
    if (IsAdReady()) {
        Log::Info("Showing interstitial ad.");
        _interstitialAd->Show();
        return;
    }
    Log::Error("Interstitial ad is not ready yet.");
}

void Interstitial::DestroyAd() {
    if (!_interstitialAd) return;
    Log::Info("Destroying interstitial ad.");
    _interstitialAd->Destroy();
    // Clearing the pointer makes IsAdReady false and turns a repeated DestroyAd into a no-op.
    _interstitialAd = nullptr;
}

void Interstitial::Inspect(Inspector& inspector) {
    inspector.Field("_interstitialAd", _interstitialAd != nullptr);
    InspectFields(inspector, *this, inspected);
    inspector.Field("ready", IsAdReady());
    inspector.Bind("LoadAd", this, &Interstitial::LoadAd);
    inspector.Bind("ShowAd", this, &Interstitial::ShowAd);
}

}  // namespace kv
