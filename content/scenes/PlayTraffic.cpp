// The play scene's traffic: the pool manager with its watch (off until the console starts it).
// The lanes come with the map; offline they spawn from these pools, online nothing spawns.
#include "content/scenes/PlayTraffic.h"

#include "game/traffic/TrafficManager.h"
#include "game/traffic/TrafficWatch.h"

namespace kv {

void BuildTraffic() {
    auto* go = GameObject::Create("TrafficManager");
    go->AddComponent<TrafficManager>();
    go->AddComponent<TrafficWatch>()->SetEnabled(false);
}

}  // namespace kv
