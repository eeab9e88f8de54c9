/*
 * Turns the stored string into a mode by exact comparison, reading the store on each call, so
 * nothing is cached.
 */
#include "game/common/GameMode.h"

#include "game/common/PrefKeys.h"
#include "platform/prefs.h"

namespace kv {

GameMode CurrentGameMode() {
    std::string mode = Prefs().GetString(PrefKeys::GameType);
    if (mode == kOffline) return GameMode::Offline;
    if (mode == kOnline) return GameMode::Online;
    return GameMode::Neither;
}

bool IsOfflineMode() { return CurrentGameMode() == GameMode::Offline; }
bool IsOnlineMode() { return CurrentGameMode() == GameMode::Online; }
// A stored "offline" gives true here, but false from IsOfflineMode.
bool IsOfflineForTraffic() { return Prefs().GetString(PrefKeys::GameType, kOffline) != kOnline; }

}  // namespace kv
