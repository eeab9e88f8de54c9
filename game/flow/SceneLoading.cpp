/*
 * Passes a request for the play or menu scene to the one LoadingManager; when there is none, it
 * logs an error and loads nothing.
 */
#include "game/flow/SceneLoading.h"

#include "game/flow/LoadingManager.h"

namespace kv {

void SceneLoading::LoadPlay() {
    if (auto* lm = LoadingManager::Instance()) lm->LoadPlay();
    else Log::Error("[SceneLoading] No LoadingManager: cannot load the play scene");
}

void SceneLoading::LoadMenu() {
    if (auto* lm = LoadingManager::Instance()) lm->LoadMenu();
    else Log::Error("[SceneLoading] No LoadingManager: cannot load the menu scene");
}

}  // namespace kv
