#pragma once
#include "platform/engine.h"

namespace kv {

class GPSManager;
class TeleportManager;

/// The delivery loop of the offline half: "Managers/DeliveryManager", the offers with their
/// "Take" buttons in "PanelJobs/Deliveries", the driving screen's "DeliveryStatus", "MoneyLevel"
/// and "ButtonCancelDelivery", the arrival panel "PanelDelivered" and the load shown on the truck.
/// Run after BuildJobs.
void BuildDeliveries(GameObject* canvas, GameObject* drivingPanel, GPSManager* gps, TeleportManager* teleport);

}  // namespace kv
