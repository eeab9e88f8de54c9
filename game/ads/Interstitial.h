#pragma once
// The interstitial placement shown on the way back to the menu; one ad kept ready, the next
// loaded as soon as the shown one is closed.
#include "platform/ads.h"
#include "platform/engine.h"

namespace kv {

class Interstitial : public Component {
public:
    AdPtr _interstitialAd;  ///< loaded ad, or none
    std::string adUnitId = MobileAds::settings().UnitId("Interstitial");

    bool IsAdReady() const { return _interstitialAd && _interstitialAd->CanShowAd(); }

    void Start() override;
    void LoadAd();
    void ShowAd();
    void DestroyAd();

    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("adUnitId", &Interstitial::adUnitId));
};

}  // namespace kv
