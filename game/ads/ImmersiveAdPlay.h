#pragma once
// The play scene's in-world ad placement.
#include "game/ads/ImmersiveAdPlacement.h"

namespace kv {

class ImmersiveAdPlay : public ImmersiveAdPlacement {
public:
    ImmersiveAdPlay() { adLoader = MobileAds::settings().UnitId("ImmersivePlay"); }

protected:
    void OnFailed(const AdError& error) override {
        Log::Info("Immersive in-game display ad failed to load: {}", error.message);
    }
};

}  // namespace kv
