#pragma once
// The route ribbon from the player's truck to the selected destination: a flat strip just above
// the road through the route's nodes, with arrows along it. Rebuilt when the destination changes
// or the truck strays from the route; within arrivalDistance of the goal the ribbon ends.
#include "game/navigation/GPSNode.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/ui.h"

#include <memory>
#include <vector>

namespace kv {

class GPSRoute : public Component {
public:
    float routeWidth = 2.0f;            ///< ribbon width, metres
    float yOffset = 0.2f;               ///< above the route points, metres
    float arrivalDistance = 10.0f;      ///< the route ends this near the goal, metres
    float offRouteDistance = 30.0f;     ///< farther than this from the ribbon the route is rebuilt, metres
    std::shared_ptr<Material> routeMaterial;  ///< given to the renderer when set
    TemplatePtr arrowPrefab;            ///< the arrow model; no arrows without it
    float arrowSpacing = 15.0f;         ///< between route arrows, metres
    Vector3 arrowRotationOffset{0, 180, 0};  ///< applied after aiming, degrees
    Ref<GameObject> playerArrow;        ///< rides on the truck
    std::vector<Vector3> waypoints;     ///< the route's node positions, world metres
    std::vector<Ref<GPSNode>> routeNodes;  ///< the route's nodes, in order
    Ref<MeshFilter> meshFilter;
    Ref<MeshRenderer> meshRenderer;
    Vector3 lastDestinationPos;         ///< where the destination was when last requested
    bool routeBuilt = false;            ///< a ribbon exists for the current request
    Vector3 builtFrom;                  ///< where the truck was when the ribbon was built
    bool arrived = false;               ///< the truck is within arrivalDistance of the goal
    std::vector<Ref<GameObject>> routeArrows;
    Ref<GameObject> arrowFolder;        ///< child "Arrows"
    float distanceLeft = -1.0f;         ///< metres along the route to the goal; -1 without a route
    Ref<Text> distanceText;             ///< shows distanceLeft on the driving screen, when set

    /// "850 m", "12.4 km": the distance as the driving screen shows it.
    static std::string FormatDistance(float metres);

    void RequestPath();
    GameObject* GetCurrentDestination() const;
    void FindPathCallback(const std::vector<GPSNode*>& path);
    void BuildMesh();
    void SpawnRouteArrows();
    /// The arrow riding on the truck, "PlayerArrow" in the arrow folder (none without a template).
    void SpawnPlayerArrow();
    /// One quad from a to b, `width` wide, with texture rows `uvIndex` to `uvIndex` + 1.
    static void AddQuad(Vector3 a, Vector3 b, float width, std::vector<Vector3>& verts, std::vector<int>& tris,
                        std::vector<Vector2>& uvs, int& index, float uvIndex);

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void Inspect(Inspector& inspector) override;

private:
    bool OffRoute(const Vector3& at) const;
    /// Metres from `at` along the ribbon to `goal`.
    float AlongRoute(const Vector3& at, const Vector3& goal) const;
    void ShowDistance();
    void UpdateRoute(GameObject* truck, GameObject* dest);

    TemplatePtr arrowsMadeFrom_;  // the template of the arrows in routeArrows

    static constexpr auto inspected = InspectList(
        InspectField("routeWidth", &GPSRoute::routeWidth),
        InspectField("arrivalDistance", &GPSRoute::arrivalDistance),
        InspectField("lastDestinationPos", &GPSRoute::lastDestinationPos),
        InspectField("routeBuilt", &GPSRoute::routeBuilt),
        InspectField("arrived", &GPSRoute::arrived),
        InspectField("distanceLeft", &GPSRoute::distanceLeft),
        InspectField("yOffset", &GPSRoute::yOffset),
        InspectField("offRouteDistance", &GPSRoute::offRouteDistance),
        InspectField("arrowSpacing", &GPSRoute::arrowSpacing),
        InspectField("arrowRotationOffset", &GPSRoute::arrowRotationOffset),
        InspectField("playerArrow", &GPSRoute::playerArrow),
        InspectField("meshFilter", &GPSRoute::meshFilter),
        InspectField("meshRenderer", &GPSRoute::meshRenderer),
        InspectField("builtFrom", &GPSRoute::builtFrom),
        InspectField("arrowFolder", &GPSRoute::arrowFolder));
};

}  // namespace kv
