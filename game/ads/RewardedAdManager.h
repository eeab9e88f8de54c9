#pragma once
// The rewarded placement of the menu's rewards: trucks, drivers, mods, liveries, rims. One instance lives for the whole run.
#include "game/ads/RewardedPlacement.h"

namespace kv {

class RewardedAdManager : public RewardedPlacement {
public:
    static RewardedAdManager* Instance() { return instance_.get(); }
    /// Clears the holder, as a fresh process has it (ResetProcessState).
    static void ForgetInstance() { instance_ = nullptr; }

    RewardedAdManager() { adUnitId = MobileAds::settings().UnitId("Rewarded"); }
    void Awake() override { Begin(ClaimInstance(instance_, this)); }

private:
    static inline Ref<RewardedAdManager> instance_;
};

}  // namespace kv
