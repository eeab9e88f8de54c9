#pragma once
// Links freshly placed road nodes to their nearest neighbour, as the map builder places them.
#include "game/navigation/GPSNode.h"
#include "platform/engine.h"

namespace kv {

enum class ConnectionType { OneWay = 0, TwoWay = 1 };

class GPSTool : public Component {
public:
    static constexpr const char* CATEGORY_NAME = "GPS";
    ConnectionType defaultConnectionType = ConnectionType::OneWay;  ///< the link AutoConnectNode makes
    bool editMode = false;                                          ///< draw every connection while authoring
    static inline const PerRun<Ref<GameObject>> GlobalParentTarget;               ///< shared parent of the world; nodes then live under its "GPS"

    /// This object, or GlobalParentTarget's child "GPS" (none when it has none).
    GameObject* GetRoot() const;
    /// The strictly nearest node at or below the root, other than `exclude`.
    GPSNode* FindNearestNode(const Vector3& pos, const GPSNode* exclude) const;
    /// Connects `newNode` to its nearest neighbour, two-way when the default type says so.
    void AutoConnectNode(GPSNode* newNode) const;

    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("editMode", &GPSTool::editMode),
        InspectField("GlobalParentTarget", &GPSTool::GlobalParentTarget));
};

}  // namespace kv
