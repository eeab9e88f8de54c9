#pragma once
// Fenced areas beside the road (yards, depots, parking): a closed outline gets a flat floor by
// ear clipping and a fence of template copies along its edges, gates left open. Each area is a
// group "POI_<n>" in the folder "POI". Authoring only: nothing here runs during play.
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "tools/world/Triangulator.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv {

class RoadTool;

class POITool : public Component {
public:
    using Triangulator = kv::Triangulator;

    static constexpr const char* CATEGORY_NAME = "POI";
    static constexpr const char* GROUP_PREFIX = "POI_";
    /// Shared parent of the authored content; when set, the "POI" folder lives under it.
    static inline const PerRun<Ref<GameObject>> GlobalParentTarget;

    std::vector<Vector3> controlPoints;            ///< the outline, local to the current group
    std::vector<std::pair<int, int>> gateEdges;    ///< edges left without fence, either order
    float groundOffset = 0.03f;                    ///< m, height of the floor
    std::shared_ptr<Material> material;            ///< the floor's
    bool useFence = true;
    TemplatePtr fencePrefab;                       ///< one fence piece
    Ref<GameObject> currentPOI;                    ///< the group being edited
    bool editGateEdges = false, editMode = false;  ///< authoring view state
    int savedGroupIndex = -1;

    GameObject* ContainerRoot() const;
    GameObject* TryGetCategoryFolder() const;
    GameObject* GetOrCreateCategoryFolder();
    /// The n of "POI_<n>"; -1 for any other name or a negative n.
    static int ParseIndexFromName(std::string_view name);
    int FindFirstFreeIndex() const;
    void SortContainersByIndex();
    GameObject* FindContainerWithMaxIndex() const;
    GameObject* EnsurePOIChildren();
    void SnapPointsToY();
    void UpdateMesh(bool skipFence = false);
    static std::shared_ptr<Mesh> GenerateFloorMesh(const std::vector<Vector3>& pts, float ground);
    void ShiftPivotToLocal(Vector3 newPivotLocal);
    void RecenterContainerPivotToFirstNode();
    void CenterPivot();
    /// Removes the pieces of an earlier fence, so that regenerating never doubles it.
    void ClearFence(Transform* fenceRoot);
    void GenerateFence(Transform* fenceRoot);
    void CombineFence(Transform* fenceRoot);

    void Inspect(Inspector& inspector) override;

private:
    bool IsGate(int i, int j) const;
    float PieceLength() const;

    static constexpr auto inspected = InspectList(
        InspectField("groundOffset", &POITool::groundOffset),
        InspectField("useFence", &POITool::useFence),
        InspectField("currentPOI", &POITool::currentPOI),
        InspectField("editGateEdges", &POITool::editGateEdges),
        InspectField("editMode", &POITool::editMode),
        InspectField("savedGroupIndex", &POITool::savedGroupIndex));
};

/// Attaches an object to one side of a road segment made by the road tool (authoring data).
class POIConnector : public Component {
public:
    enum class SideType { Left = 0, Right = 1 };
    Ref<RoadTool> road;
    int segmentIndex = 0;
    SideType side = SideType::Right;
    float edgeOffset = 0.0f;
    float offsetHeight = 0.0f;
    bool reverseRotation = false;
};

}  // namespace kv
