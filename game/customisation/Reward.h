#pragma once
// The garage's keep buttons: the reward runs once the menu's rewarded ad has run to its end,
// or at once in a scene without the placement.
#include <functional>

namespace kv {

void AfterRewardedAd(std::function<void()> reward);

}  // namespace kv
