#pragma once
// The rewarded placement of the play scene's rewards: teleports. One instance lives for the whole run.
#include "game/ads/RewardedPlacement.h"

namespace kv {

class RewardedAdPlay : public RewardedPlacement {
public:
    static RewardedAdPlay* Instance() { return instance_.get(); }

    RewardedAdPlay() { adUnitId = MobileAds::settings().UnitId("RewardedPlay"); }
    void Awake() override { Begin(ClaimInstance(instance_, this)); }

private:
    static inline const PerRun<Ref<RewardedAdPlay>> instance_;
};

}  // namespace kv
