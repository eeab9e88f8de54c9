#pragma once
// What the two rewarded placements share: one rewarded ad kept ready, shown on request with
// an action that runs if, and only if, the player earns the reward.
#include "platform/ads.h"
#include "platform/engine.h"

#include <functional>

namespace kv {

class RewardedPlacement : public Component {
public:
    AdPtr _rewardedAd;                  ///< the ad ready to show, or none
    std::function<void()> _onRewarded;  ///< runs once when the reward is earned
    Ref<GameObject> ModalAdsNotReady;   ///< the notice shown when no ad is ready
    std::string adUnitId;

    void LoadAd();
    /// Shows the ad; without one ready, logs "Ad not ready!" and shows the notice instead.
    void ShowAd(std::function<void()> onRewarded);
    /// The notice's OK button.
    void CloseNotice();
    bool IsAdReady() const { return _rewardedAd && _rewardedAd->CanShowAd(); }

    void Inspect(Inspector& inspector) override;

protected:
    /// Claims the class's instance; false for a later copy, which destroys itself.
    void Begin(bool claimed);

    static constexpr auto inspected = InspectList(
        InspectField("ModalAdsNotReady", &RewardedPlacement::ModalAdsNotReady),
        InspectField("adUnitId", &RewardedPlacement::adUnitId));
};

}  // namespace kv
