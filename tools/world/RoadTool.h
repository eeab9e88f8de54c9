#pragma once
// Builds a stretch of road from hand-placed control points while the map is made: the
// centreline is sampled (circular fillets in the corners, or a Catmull-Rom spline) and its climb
// limited before any mesh is made. The sampling steps are usable alone.
#include "platform/engine.h"
#include "platform/rendering.h"

#include <memory>
#include <vector>

namespace kv {

enum class PathSampling { CornerFillet = 0, CatmullRom = 1 };

class RoadTool : public Component {
public:
    std::vector<Ref<Transform>> controlPoints;          ///< the centreline, in order
    PathSampling samplingMode = PathSampling::CornerFillet;
    float cornerRadius = 8.0f;                          ///< m
    int cornerSegments = 4;                             ///< points inside each fillet arc (at least 1)
    int splineSubdivisions = 5;                         ///< samples per span
    float catmullTangentScale = 1.0f;
    float maxIncline = 5.0f;                            ///< degrees between consecutive samples
    float roadWidth = 10.0f;                            ///< m, paved
    float dirtWidth = 2.0f;                             ///< m, each shoulder
    float roadRaiseHeight = 0.25f;                      ///< m above the centreline
    bool generateTerrain = true;
    float terrainWidthLeft = 150.0f, terrainWidthRight = 150.0f;  ///< m
    bool generateBackground = true;
    float backgroundHeight = 20.0f;                     ///< m
    float backgroundVerticalOffset = -5.0f;             ///< m below the terrain's outer edge
    float backgroundOffset = -5.0f;                     ///< stored for the editor
    bool generateMedian = false;
    float medianWidth = 0.5f, medianHeight = 0.5f;      ///< m
    Vector2 uvScaleRoad{10, 4}, uvScaleDirt{10, 10}, uvScaleTerrain{200, 200};
    Vector2 uvScaleBackground{1, 5}, uvScaleMedian{2, 2};
    std::shared_ptr<Material> roadMaterial, dirtMaterial, terrainMaterial, backgroundMaterial, medianMaterial;
    int resolutionPerSegment = 10;                      ///< stored for the editor
    bool editMode = false;
    static constexpr float DirtDropFactor = 1.0f;       ///< share of the raise the shoulder drops

    float roadLength = 0.0f;                            ///< m along the sampled centreline
    std::vector<Vector3> terrainOuterLeft, terrainOuterRight;  ///< the terrain's outer edges, per sample

    /// Rebuilds every generated object from the control points (nothing with fewer than two).
    void GenerateRoad();
    /// Destroys the generated objects and the control points.
    void ClearMesh();

    /// The control points' world positions, sampled by the current mode, climb limited.
    std::vector<Vector3> GetSampledPoints() const;

    static std::vector<Vector3> SamplePolylineWithFillets(const std::vector<Vector3>& pts, float radius, int segs);
    static std::vector<Vector3> SampleCatmullRomSpline(const std::vector<Vector3>& pts, int sub, float tangentScale);
    static Vector3 CubicHermite(Vector3 p1, Vector3 m1, Vector3 p2, Vector3 m2, float t);
    /// Each sample climbs at most `maxAngle` degrees from its (already limited) predecessor.
    static void ApplyInclineLimit(std::vector<Vector3>& pts, float maxAngle);
    static float NormalizeAngle(float a);  ///< into 0 .. 2 pi
    static float LerpAlongSegmentY(Vector3 A, Vector3 B, float distFromBToPoint, float lenAB);
    static std::vector<int> OffsetTriangles(const std::vector<int>& tris, int offset);

    void CreateRoadMesh(const std::vector<Vector3>& points, Transform* meshFolder);
    void CreateTerrainMesh(const std::vector<Vector3>& points, Transform* meshFolder);
    void CreateBackgroundMesh(const std::vector<Vector3>& points, Transform* meshFolder);
    void CreateBackgroundStrip(const std::vector<Vector3>& points, Transform* meshFolder, Vector3 pivot, bool isLeft);
    void CreateMedianMesh(const std::vector<Vector3>& points, Transform* meshFolder);
    void BuildMedian(const std::vector<Vector3>& points, Transform* meshFolder, float lateralOffset,
                     const std::string& name);

    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("cornerRadius", &RoadTool::cornerRadius),
        InspectField("maxIncline", &RoadTool::maxIncline),
        InspectField("roadWidth", &RoadTool::roadWidth),
        InspectField("roadLength", &RoadTool::roadLength),
        InspectField("cornerSegments", &RoadTool::cornerSegments),
        InspectField("splineSubdivisions", &RoadTool::splineSubdivisions),
        InspectField("catmullTangentScale", &RoadTool::catmullTangentScale),
        InspectField("dirtWidth", &RoadTool::dirtWidth),
        InspectField("roadRaiseHeight", &RoadTool::roadRaiseHeight),
        InspectField("generateTerrain", &RoadTool::generateTerrain),
        InspectField("terrainWidthLeft", &RoadTool::terrainWidthLeft),
        InspectField("terrainWidthRight", &RoadTool::terrainWidthRight),
        InspectField("generateBackground", &RoadTool::generateBackground),
        InspectField("backgroundHeight", &RoadTool::backgroundHeight),
        InspectField("backgroundVerticalOffset", &RoadTool::backgroundVerticalOffset),
        InspectField("backgroundOffset", &RoadTool::backgroundOffset),
        InspectField("generateMedian", &RoadTool::generateMedian),
        InspectField("medianWidth", &RoadTool::medianWidth),
        InspectField("medianHeight", &RoadTool::medianHeight),
        InspectField("uvScaleRoad", &RoadTool::uvScaleRoad),
        InspectField("uvScaleDirt", &RoadTool::uvScaleDirt),
        InspectField("uvScaleTerrain", &RoadTool::uvScaleTerrain),
        InspectField("uvScaleBackground", &RoadTool::uvScaleBackground),
        InspectField("uvScaleMedian", &RoadTool::uvScaleMedian),
        InspectField("resolutionPerSegment", &RoadTool::resolutionPerSegment),
        InspectField("editMode", &RoadTool::editMode));
};

}  // namespace kv
