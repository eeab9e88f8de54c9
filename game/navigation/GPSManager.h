#pragma once
// Route guidance: the play scene's registry of road nodes, destinations ("Teleport" objects) and
// crane points ("Crane" objects), and the route search over the node graph. Routes are the
// shortest in metres, as a driver would take them. One per scene; Instance is the last one created.
#include "game/navigation/GPSGraphIndex.h"
#include "game/navigation/GPSNode.h"
#include "platform/engine.h"

#include <optional>
#include <vector>

namespace kv {

class GPSManager : public Component {
public:
    Ref<GameObject> Player;                      ///< the player's truck; the "Player" object at the first frame when unset
    std::vector<Ref<GameObject>> destinationPoints;  ///< every "Teleport" object; the index is the job number
    std::vector<Ref<GameObject>> cranePoints;    ///< every "Crane" object
    int currentDestinationIndex = 0;             ///< the selected destination
    std::vector<Ref<GPSNode>> nodes;             ///< every node in the scene when the manager was made

    static GPSManager* Instance() { return instance_.get(); }

    void RefreshDestinations();
    void RefreshNodes();
    /// Selects destination `index`; an index out of range changes nothing.
    void SetDestination(int index);
    /// Selects `target` when it is a destination; anything else changes nothing.
    void SetDestination(GameObject* target);
    /// The strictly nearest node; the earlier of two equally near wins. None without nodes.
    GPSNode* GetNearestNode(const Vector3& pos) const;
    GameObject* GetNearestCrane(GameObject* player) const;
    void UpdateDestinationToNearestCrane();
    /// From `start` to `goal` inclusive, the shortest in metres (Dijkstra), first in queue order
    /// on equal lengths; empty when there is no chain (or either end is missing or destroyed). With a manager in
    /// the scene the search runs on the manager's packed index of the graph.
    static std::vector<GPSNode*> FindPath(GPSNode* start, GPSNode* goal);
    /// How many times the route search packed the graph anew (after changes to it).
    int graphIndexBuilds() const { return graphIndex_.builds(); }

    void Awake() override;
    void Start() override;
    void Inspect(Inspector& inspector) override;

private:
    // The same search over the nodes' own connection lists, when there is no manager.
    static std::vector<GPSNode*> FindPathByLinks(GPSNode* start, GPSNode* goal);

    GPSGraphIndex graphIndex_;
    static inline const PerRun<Ref<GPSManager>> instance_;
    static inline const PerRun<unsigned> searches_{0};  // numbers each search for the nodes' marks

    static constexpr auto inspected = InspectList(
        InspectField("Player", &GPSManager::Player),
        InspectField("currentDestinationIndex", &GPSManager::currentDestinationIndex));
};

}  // namespace kv
