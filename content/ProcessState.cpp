/*
 * Overwrites statics that outlive an engine, one by one, so that a second engine in the same
 * process starts like the first. A new static that carries state between runs has to be added here
 * by hand; one left out keeps its old value unnoticed.
 */
#include "content/ProcessState.h"

#include "game/ads/GoogleMobileAdsController.h"
#include "game/ads/RewardedAdManager.h"
#include "game/ads/RewardedAdPlay.h"
#include "game/flow/CharacterMenu.h"
#include "game/flow/LoadingManager.h"
#include "game/flow/MenuManager.h"
#include "game/online/PlayFabManager.h"
#include "game/remote/AdsManager.h"
#include "game/remote/BannerDownloader.h"
#include "game/remote/FirebaseManager.h"
#include "game/settings/SoundManager.h"
#include "game/settings/UIThemeManager.h"
#include "game/vehicle/GameInput.h"
#include "game/vehicle/Setir.h"
#include "tools/world/POITool.h"

namespace kv {

void ResetProcessState() {
    MenuManager::isInitialized = false;
    PlayFabManager::isInitialized = false;
    CharacterMenu::isInitialized = false;
    GoogleMobileAdsController::_isInitialized = false;
    GameInput::Reset();
    Setir::Reset();
    POITool::GlobalParentTarget = nullptr;
    LoadingManager::ForgetInstance();
    RewardedAdManager::ForgetInstance();
    RewardedAdPlay::ForgetInstance();
    // Left set, a holder like this could still name an object of an engine that is gone.
    UIThemeManager::Instance = nullptr;
    SoundManager::current = nullptr;
    AdsManager::isInitialized = false;
    FirebaseManager::Instance = nullptr;
    BannerDownloader::Instance = nullptr;
}

}  // namespace kv
