/*
 * Takes its ad unit id from the settings under "Immersive" and, when a load fails, deactivates the
 * parent object if one is set.
 */
#pragma once
// The menu's in-world ad placement.
#include "game/ads/ImmersiveAdPlacement.h"

namespace kv {

class ImmersiveAdMenu : public ImmersiveAdPlacement {
public:
    ImmersiveAdMenu() { adLoader = MobileAds::settings().UnitId("Immersive"); }

protected:
    void OnFailed(const AdError& error) override {
        Log::Info("[ImmersiveAdMenu] Failed to load ad: {}", error.message);
        if (adParentObject) adParentObject->SetActive(false);
    }
};

}  // namespace kv
