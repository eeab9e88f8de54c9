#pragma once
// The online half of the play scene: the lobby, the room creation and password dialogs, the
// reconnect panel, the room panel with chat and players, and the online driving controls.
#include "platform/engine.h"

#include <functional>

namespace kv {

class ButtonManager;
class CameraController;
class TeleportManager;
class GPSManager;
class CameraMinimap;

struct OnlineConsumers {
    ButtonManager* buttons;
    CameraController* cameraRig;
    TeleportManager* teleport;
    GPSManager* gps;
    CameraMinimap* minimap;
};

/// Fills `canvas` (the online canvas) and `online` (the half holding the ten spawn points).
/// `buildControls` makes the driving controls panel under a parent and returns it.
void BuildOnlineHalf(GameObject* online, GameObject* canvas, const OnlineConsumers& consumers,
                     const std::function<GameObject*(Transform* parent)>& buildControls);

/// Registers the "badword" word list that the filter loads.
void RegisterOnlineAssets();

}  // namespace kv
