#pragma once
// The offline half's spawner: creates the chosen truck at the spawn point and hands it to the
// scene's controllers. Also the controls panel's hide button and the way back to the menu.
#include "platform/engine.h"
#include "platform/ui.h"

#include <vector>

namespace kv {

class ButtonManager;
class CameraController;
class TeleportManager;
class GPSManager;
class CameraMinimap;

class GameManager : public Component {
public:
    Ref<ButtonManager> buttonManager;
    Ref<CameraController> cameraController;
    Ref<TeleportManager> teleportManager;
    Ref<GPSManager> gpsManager;
    Ref<CameraMinimap> cameraMinimap;
    std::vector<TemplatePtr> Vehicle;  ///< drivable trucks in truck-index order
    Ref<GameObject> Spawnpoint;
    Ref<CanvasGroup> PanelKontrol;     ///< the driving controls panel
    Ref<GameObject> Player;            ///< the truck created
    bool isKontrol = false;            ///< controls panel hidden by the player

    void Awake() override;

    void ButtonHideControl();
    void TombolMenu();

    /// Hands a freshly made truck to every consumer of the player's truck. The online spawner
    /// gives its truck to the same consumers.
    void HandOver(GameObject* truck);

    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("buttonManager", &GameManager::buttonManager),
        InspectField("cameraController", &GameManager::cameraController),
        InspectField("teleportManager", &GameManager::teleportManager),
        InspectField("gpsManager", &GameManager::gpsManager),
        InspectField("cameraMinimap", &GameManager::cameraMinimap),
        InspectField("Spawnpoint", &GameManager::Spawnpoint),
        InspectField("PanelKontrol", &GameManager::PanelKontrol),
        InspectField("Player", &GameManager::Player),
        InspectField("isKontrol", &GameManager::isKontrol));
};

}  // namespace kv
