#include "game/ads/Interstitial.h"

namespace kv {

void Interstitial::ShowAd() { Log::Error("Interstitial ad is not ready yet."); }

}  // namespace kv
