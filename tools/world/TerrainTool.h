#pragma once
// A wide, perfectly flat ground strip along a path of control points, with optional low walls
// along its edges (per segment) and at its ends. Rebuilt whenever a setting changes while the map
// is made; the strip lies at one world height whatever the heights of the points.
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/rendering.h"

#include <memory>
#include <vector>

namespace kv {

class TerrainTool : public Component {
public:
    std::vector<Vector3> controlPoints;  ///< the centre path, local to this object
    float stripWidth = 1000.0f;          ///< m, full width
    float stripHeight = 6.0f;            ///< m, the walls
    float baseHeight = 0.0f;             ///< m, world height of the strip
    float groundOffset = 0.01f;          ///< m, added to baseHeight
    float repeatFloorH = 512.0f, repeatFloorV = 256.0f;  ///< m per texture repeat, along and across
    float repeatWallH = 50.0f, repeatWallV = 6.0f;       ///< m per texture repeat, along and up
    bool generateFrontWall = true, generateBackWall = true;
    std::vector<bool> wallLeftEnabled, wallRightEnabled;  ///< per segment
    std::shared_ptr<Material> terrainMaterial, wallMaterial;
    bool editMode = false;
    Ref<MeshFilter> mf;
    Ref<MeshRenderer> mr;
    Ref<MeshCollider> mc;

    void GenerateMeshTerrain();
    void EnsureComponents();
    /// One toggle per segment: new segments get walls, removed ones lose theirs from the end.
    void UpdateWallToggleList();
    std::shared_ptr<Mesh> BuildMesh(const std::vector<Vector3>& path);
    Vector3 GetBisectorAtPoint(const std::vector<Vector3>& path, int index) const;
    void AddEndWall(const std::vector<Vector3>& path, std::vector<Vector3>& verts, std::vector<Vector2>& uvs,
                    std::vector<int>& trisWall, float accLen, bool isStart) const;
    Vector3 WorldPosFlat(Vector3 local) const;
    Vector3 LocalPos(Vector3 world) const;

    void Awake() override { EnsureComponents(); }
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("stripWidth", &TerrainTool::stripWidth),
        InspectField("stripHeight", &TerrainTool::stripHeight),
        InspectField("baseHeight", &TerrainTool::baseHeight),
        InspectField("groundOffset", &TerrainTool::groundOffset),
        InspectField("repeatFloorH", &TerrainTool::repeatFloorH),
        InspectField("repeatFloorV", &TerrainTool::repeatFloorV),
        InspectField("repeatWallH", &TerrainTool::repeatWallH),
        InspectField("repeatWallV", &TerrainTool::repeatWallV),
        InspectField("generateFrontWall", &TerrainTool::generateFrontWall),
        InspectField("generateBackWall", &TerrainTool::generateBackWall),
        InspectField("editMode", &TerrainTool::editMode),
        InspectField("mf", &TerrainTool::mf),
        InspectField("mr", &TerrainTool::mr),
        InspectField("mc", &TerrainTool::mc));
};

}  // namespace kv
