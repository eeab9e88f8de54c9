/*
 * Fills the engine's registries in one pass, from trucks and characters to sounds and the theme.
 * The two scenes are handed over as builder functions under the names they are later loaded by,
 * not as finished scenes.
 */
#include "content/Content.h"

#include "content/ads/HouseAds.h"
#include "content/characters/Characters.h"
#include "content/generated/GeneratedAssets.h"
#include "content/scenes/PlayOnline.h"
#include "content/scenes/Scenes.h"
#include "content/traffic/TrafficCars.h"
#include "content/trucks/Trucks.h"
#include "engine/replay/StateHash.h"

#include "content/audio/Mixers.h"
#include "content/audio/UiSounds.h"
#include "content/ui/SettingsScreens.h"

namespace kv {

void RegisterContent() {
    RegisterTrucks();
    RegisterOnlineAssets();
    RegisterCharacters();
    RegisterTrafficCars();
    RegisterHouseAds();
    RegisterGeneratedSounds();
    RegisterGeneratedPictures();
    SceneManager::Register("Menu", BuildMenuScene);
    SceneManager::Register("Play", BuildPlayScene);

    RegisterMixers();
    // Adds a clip only at a path that has none yet, so a replacement must be registered before
    // this call.
    RegisterUiSounds();
    ui::RegisterTheme();
    // The traffic and the lamps go into a recorded session's every-second hash beside the bodies.
    HashEverySecond({"VehicleLamp", "LampController", "CarAIController", "TrafficManager"});
}

}  // namespace kv
