#include "game/flow/GameType.h"

#include "game/common/GameMode.h"

namespace kv {

namespace {
void SetActive(const Ref<GameObject>& go, bool value) {
    if (go) go->SetActive(value);
}
}  // namespace

void GameType::Awake() {
    switch (CurrentGameMode()) {
        case GameMode::Offline:
            SetActive(Offline, true);
            SetActive(CanvasOffline, true);
            SetActive(Online, false);
            SetActive(CanvasOnline, false);
            break;
        case GameMode::Online:
            SetActive(Offline, false);
            SetActive(CanvasOffline, false);
            SetActive(Online, true);
            SetActive(CanvasOnline, true);
            break;
        case GameMode::Neither: break;  // both halves keep their scene state
    }
}

void GameType::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
