/*
 * Runs the reward inside the call when no ad manager exists, otherwise passes it on.
 */
#include "game/customisation/Reward.h"

#include "game/ads/RewardedAdManager.h"

namespace kv {

void AfterRewardedAd(std::function<void()> reward) {
    if (auto* ads = RewardedAdManager::Instance()) ads->ShowAd(std::move(reward));
    else reward();
}

}  // namespace kv
