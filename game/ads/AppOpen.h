#pragma once
// The app-open placement. Until the advertising service is wired in it holds no ad, so every
// show request only logs that no ad is ready, and callers carry on.
#include "platform/engine.h"

namespace kv {

class AppOpen : public Component {
public:
    bool IsAdReady() const { return false; }
    void ShowAd();
};

}  // namespace kv
