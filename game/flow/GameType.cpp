/*
 * Makes one half of the play scene live: Awake reads the game mode and switches one half's root
 * and canvas on and the other's off.
 */
#include "game/flow/GameType.h"

#include "game/common/GameMode.h"
#include "game/common/Visibility.h"

namespace kv {

void GameType::Awake() {
    switch (CurrentGameMode()) {
        case GameMode::Offline:
            // All four objects are set, so the result does not depend on what the scene had
            // active.
            Show(Offline, true);
            Show(CanvasOffline, true);
            Show(Online, false);
            Show(CanvasOnline, false);
            break;
        case GameMode::Online:
            Show(Offline, false);
            Show(CanvasOffline, false);
            Show(Online, true);
            Show(CanvasOnline, true);
            break;
        case GameMode::Neither: break;  // both halves keep their scene state
    }
}

void GameType::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
