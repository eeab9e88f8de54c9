/*
 * Removes six saved graphics and sound keys from the store in one pass and logs it. The mirror key
 * is not among them, so the saved mirror choice survives the reset.
 */
#include "game/settings/GameMenuController.h"

#include "game/common/PrefKeys.h"
#include "platform/prefs.h"

namespace kv {

void GameMenuController::DeleteSavedSettings() {
    for (std::string_view key : {PrefKeys::QualityLevel, PrefKeys::AntiAliasSlider, PrefKeys::RenderScale,
                                 PrefKeys::AntiAliasLevel, PrefKeys::Muted, PrefKeys::MainVolume})
        Prefs().DeleteKey(key);
    Log::Info("[GameMenuController] Saved graphics and sound settings deleted");
}

void GameMenuController::Inspect(Inspector& inspector) {
    inspector.Bind("DeleteSavedSettings", this, &GameMenuController::DeleteSavedSettings);
}

}  // namespace kv
