#pragma once
// Logs the outcome of an in-world ad load when its handlers are called.
#include "platform/engine.h"

#include <string>

namespace kv {

class ImmersiveAdScript : public Component {
public:
    void OnAdLoaded() { Log::Info("Immersive in-game display ad loaded."); }
    void OnAdFailedToLoad(std::string message) { Log::Info("Immersive in-game display ad failed to load: {}", message); }
};

}  // namespace kv
