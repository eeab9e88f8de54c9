#pragma once
// The job list: one item per destination, in the GPS manager's order, each with a GO button
// (select it and show the route) and a Teleport button (jump there after a rewarded ad).
#include "platform/engine.h"
#include "platform/ui.h"

#include <vector>

namespace kv {

class CameraController;
class GPSManager;
class GPSRoute;
class TeleportManager;

class JobListGenerator : public Component {
public:
    Ref<GPSManager> gpsManager;            ///< source of the destinations
    Ref<TeleportManager> teleportManager;  ///< performs teleports
    Ref<GameObject> contentParent;         ///< the items' container
    TemplatePtr jobItemPrefab;             ///< one item: children "Title", "ButtonGO", "ButtonTeleport"
    Ref<Text> destinationText;             ///< optional: the chosen destination's name
    Ref<GPSRoute> gpsRoute;                ///< optional: the route display
    Ref<CameraController> cameraController;  ///< the driving rig; found in the scene when unset
    std::vector<Ref<GameObject>> spawnedItems;  ///< the items in the list

    void GenerateJobList();
    void Go(int index, GameObject* dest);
    void Teleport(int index, GameObject* dest);

    void Start() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("gpsManager", &JobListGenerator::gpsManager),
        InspectField("teleportManager", &JobListGenerator::teleportManager),
        InspectField("gpsRoute", &JobListGenerator::gpsRoute),
        InspectField("contentParent", &JobListGenerator::contentParent),
        InspectField("destinationText", &JobListGenerator::destinationText));
};

}  // namespace kv
