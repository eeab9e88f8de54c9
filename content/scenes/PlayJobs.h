#pragma once
#include "platform/engine.h"

namespace kv {

class GPSManager;
class TeleportManager;

/// The job list "PanelJobs" on the offline canvas, opened by "ButtonJobs" on the driving controls;
/// the teleport confirmation "PanelReadyTeleport", the fade overlay "ImageFade", the route
/// ribbon "GPSRoute" and the minimap's road network "GPSRoad". Run once the world is built: the
/// GPS lists are taken from it.
void BuildJobs(GameObject* canvas, GameObject* drivingPanel, GPSManager* gps, TeleportManager* teleport);

}  // namespace kv
