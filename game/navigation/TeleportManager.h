#pragma once
// Teleport to a destination or to the nearest crane. Every request first plays the play scene's
// rewarded ad; only a reward earned (the ad ran to its end) arms the confirmation panel, whose
// button performs the jump, followed by a fade from an opaque overlay.
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/ui.h"

#include <vector>

namespace kv {

class CameraController;
class GPSManager;

class TeleportManager : public Component {
public:
    Ref<GameObject> Player;                         ///< the player's truck
    Ref<Image> imageFade;                           ///< full-screen overlay of the fade
    Ref<GameObject> ReadyTeleportPannel;            ///< shown once the reward is earned
    Ref<GPSManager> gpsManager;                     ///< source of the destinations
    std::vector<Ref<GameObject>> cranePositions;    ///< every "Crane" object
    int selectedTeleportIndex = -1;                 ///< the armed destination, -1 for none
    bool isCraneTeleport = false;                   ///< the armed teleport goes to the nearest crane
    Ref<CameraController> cameraController;         ///< put behind the truck after a jump; found when unset
    Event<> onTeleported;                           ///< raised after the truck was moved

    /// The destination list, shared with the GPS manager (empty without one).
    const std::vector<Ref<GameObject>>& teleportPoints() const;

    void TombolTeleportIndex(int index);
    void TombolTeleportCrane();
    /// The confirmation panel's button: performs the armed teleport once.
    void TombolTeleport();

    void ObjectTeleport(GameObject* teleport);
    void CraneTeleport();
    GameObject* GetClosestTeleportPosition(GameObject* player) const;
    void ResetPlayerPhysics();
    Sequence ImageFadeOut(float speed);

    /// Collects the "Crane" objects; done when made, again once the world is built.
    void RefreshCranes();
    void Awake() override;
    void Inspect(Inspector& inspector) override;

private:
    void Arm(int index, bool crane);

    static constexpr auto inspected = InspectList(
        InspectField("Player", &TeleportManager::Player),
        InspectField("ReadyTeleportPannel", &TeleportManager::ReadyTeleportPannel),
        InspectField("selectedTeleportIndex", &TeleportManager::selectedTeleportIndex),
        InspectField("isCraneTeleport", &TeleportManager::isCraneTeleport),
        InspectField("cameraController", &TeleportManager::cameraController),
        InspectField("imageFade", &TeleportManager::imageFade));
};

}  // namespace kv
