#include "content/Content.h"

#include "content/audio/Mixers.h"
#include "content/scenes/Scenes.h"
#include "content/trucks/Trucks.h"

namespace kv {

void RegisterContent() {
    RegisterMixers();
    RegisterTrucks();
    SceneManager::Register("Menu", BuildMenuScene);
    SceneManager::Register("Play", BuildPlayScene);
}

}  // namespace kv
