/*
 * Decides once, as the truck wakes, which of its sound and network parts run. The scene is tested
 * first, so in the menu the game mode has no say; elsewhere the mode picks the branch. The two
 * helpers pass over parts that are not set, so a truck without some of them goes through the same
 * routine.
 */
#include "game/flow/VehicleManager.h"

#include "game/common/GameMode.h"
#include "game/common/Tags.h"
#include "game/online/VehicleNetwork.h"
#include "platform/multiplayer.h"
#include "platform/vehicle_physics.h"

namespace kv {

namespace {
template <class T>
void Enable(const Ref<T>& c, bool value) {
    if (c) c->SetEnabled(value);
}
void Activate(const Ref<GameObject>& go, bool value) {
    if (go) go->SetActive(value);
}
}  // namespace

void VehicleManager::Awake() {
    vehicleAudio = GetComponentInChildren<VehicleAudio>(true);
    networkView = GetComponent<NetworkView>();
    vehicleNetwork = GetComponent<VehicleNetwork>();

    if (SceneManager::GetActiveScene().name() == "Menu") {
        Enable(vehicleAudio, false);
        Activate(Audio, false);
        Activate(Online, false);
        Enable(networkView, false);
        Enable(vehicleNetwork, false);
        Activate(ReflectionProbe, false);
        return;
    }
    // From here on only the network parts are switched; the sound parts and the reflection probe
    // keep the state the template gave them.
    switch (CurrentGameMode()) {
        case GameMode::Offline:
            Activate(Online, false);
            Enable(networkView, false);
            Enable(vehicleNetwork, false);
            break;
        case GameMode::Online:
            Activate(Online, true);
            Enable(networkView, true);
            Enable(vehicleNetwork, true);
            // Only the local truck is the "Player": what looks the player up by tag (cameras,
            // lamps, traffic) must never find another player's copy.
            if (networkView && !networkView->isMine) gameObject()->SetTag(std::string(kRemotePlayerTag));
            break;
        case GameMode::Neither: break;  // the template's own state stays
    }
}

void VehicleManager::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
