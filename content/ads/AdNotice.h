#pragma once
// The "no ad is ready" notice of a rewarded placement, built under the placement's own object so
// that it lives (and survives scene changes) with it.
#include "game/ads/RewardedPlacement.h"

namespace kv {

void BuildAdsNotReadyNotice(RewardedPlacement* placement);

}  // namespace kv
