#pragma once
// The interstitial placement shown on the way back to the menu. Until the advertising service
// is wired in it holds no ad, so a show request only logs that no ad is ready.
#include "platform/engine.h"

namespace kv {

class Interstitial : public Component {
public:
    bool IsAdReady() const { return false; }
    void ShowAd();
};

}  // namespace kv
