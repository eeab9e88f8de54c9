#pragma once
// The rewarded placement of the menu's rewards: trucks, drivers, mods, liveries, rims. One instance lives for the whole run.
#include "game/ads/RewardedPlacement.h"

namespace kv {

class RewardedAdManager : public RewardedPlacement {
public:
    static RewardedAdManager* Instance() { return instance_.get(); }

    RewardedAdManager() { adUnitId = MobileAds::settings().UnitId("Rewarded"); }
    void Awake() override { Begin(ClaimInstance(instance_, this)); }

private:
    static inline const PerRun<Ref<RewardedAdManager>> instance_;
};

}  // namespace kv
