#include "game/ads/AppOpen.h"

namespace kv {

void AppOpen::ShowAd() { Log::Error("App open ad is not ready yet."); }

}  // namespace kv
