#pragma once
// One lane of road: its waypoints in driving order and the lanes a car may take after its end.
// Offline it takes cars out of the traffic pools and puts them on its waypoints around the
// player: once at start-up, then at most one car every 4 s in the ring 300 to 400 m away.
#include "platform/engine.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

enum class TrafficDirection { LeftHandTraffic = 0, RightHandTraffic = 1 };

class TrafficPath : public Component {
public:
    static constexpr float kInitialSpawnSqr = 160000.0f;  ///< m², the start-up reach (400 m)
    static constexpr float kInitialSpawnRadius = 400.0f;  ///< m, no car may be this close at start-up
    static constexpr float kRingInnerSqr = 90000.0f;      ///< m², periodic spawns lie beyond 300 m
    static constexpr float kRingOuterSqr = 160000.0f;     ///< m², and within 400 m
    static constexpr float kSpawnClearRadius = 15.0f;     ///< m, free space a periodic spawn needs
    static constexpr float kPlayerClearSqr = 10000.0f;    ///< m², the start-up spawn keeps 100 m from the player
    static constexpr float kSpawnInterval = 4.0f;         ///< s between periodic spawns

    TrafficDirection trafficDirection = TrafficDirection::LeftHandTraffic;  ///< authoring only
    std::vector<Ref<Transform>> waypoints;  ///< in driving order; entries may be missing
    std::vector<Ref<TrafficPath>> nextPaths;  ///< lanes a car may take after the last waypoint
    bool skipEndpoints = true;  ///< leave the first and last waypoints out of spawning
    int skipStartNodes = 1;     ///< leading waypoints left out
    int skipEndNodes = 1;       ///< trailing waypoints left out
    bool alignToPathDirection = true;  ///< spawned cars face along the lane
    bool editMode = false;      ///< authoring only
    float timeDelta = 0.0f;     ///< s, the periodic-spawn timer
    Ref<GameObject> player;     ///< the object tagged "Player", looked up once
    int layerMask = 1 << 6;     ///< occupancy test: the traffic layer
    bool reSpawn = false;       ///< true when this lane spawns (offline play)
    /// The pool keys drawn from: after start-up the manager's own list.
    std::shared_ptr<const std::vector<std::string>> poolTags = std::make_shared<std::vector<std::string>>();

    bool IsSpawnableIndex(int i) const;
    Quaternion GetPathRotationAt(int index) const;
    /// Within sqrt(maxSqr) of the player (inclusive) and no traffic car within `radius` of `pos`.
    bool IsValidWaypoint(const Vector3& pos, const Vector3& playerPos, float maxSqr, float radius) const;
    /// At most one car at that waypoint, of a pool key picked at random.
    void TrySpawnCar(int index);
    /// The same for a waypoint object; nothing when it is not one of this lane's.
    void TrySpawnCar(const Transform* waypoint);
    void InitTraffic();
    void InitialSpawn();
    void SpawnCarFromPool();

    void Awake() override;
    void Start() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;

private:
    Sequence StartUp();
    Transform* At(int i) const;

    static constexpr auto inspected = InspectList(
        InspectField("skipEndpoints", &TrafficPath::skipEndpoints),
        InspectField("skipStartNodes", &TrafficPath::skipStartNodes),
        InspectField("skipEndNodes", &TrafficPath::skipEndNodes),
        InspectField("timeDelta", &TrafficPath::timeDelta),
        InspectField("player", &TrafficPath::player),
        InspectField("layerMask", &TrafficPath::layerMask),
        InspectField("reSpawn", &TrafficPath::reSpawn),
        InspectField("alignToPathDirection", &TrafficPath::alignToPathDirection),
        InspectField("editMode", &TrafficPath::editMode));
};

}  // namespace kv
