/*
 * Builds terrain strips from control points in a test scene and checks the generated mesh, its
 * collider and the wall toggles. Each test makes a tool through the fixture, changes its fields,
 * calls GenerateMeshTerrain and reads the shared mesh back. In that mesh, submesh 0 is the floor
 * and submesh 1 holds the walls.
 */
#include "tools/world/TerrainTool.h"

#include "platform/physics.h"
#include "tests/support/SceneFixture.h"

#include <algorithm>

namespace kv {
namespace {

class TerrainBuild : public test::SceneFixture {
protected:
    // The points are local to the new object, so `at` shifts the whole strip in the world. Nothing
    // is generated yet, which leaves the test free to change fields first.
    TerrainTool* MakeStrip(std::vector<Vector3> points, Vector3 at = Vector3::zero) {
        auto* go = GameObject::Create("Terrain");
        go->transform()->SetPosition(at);
        auto* tool = go->AddComponent<TerrainTool>();
        tool->controlPoints = std::move(points);
        return tool;
    }
};

TEST_F(TerrainBuild, TwoPointsMakeAFlatFloorWithWallsAndEnds) {
    TerrainTool* tool = MakeStrip({{0, 0, 0}, {0, 0, 100}});
    tool->GenerateMeshTerrain();
    const Mesh& mesh = *tool->mf->sharedMesh();
    EXPECT_EQ(mesh.name, "MeshTerrainFlat");
    EXPECT_EQ(mesh.vertexCount(), 12 + 8);
    EXPECT_EQ(mesh.subMeshCount(), 2);
    EXPECT_EQ(mesh.GetTriangles(0).size(), 6u);
    // A wall is one quad of two triangles, so 6 indices; four walls give 24.
    EXPECT_EQ(mesh.GetTriangles(1).size(), 4u * 6) << "two edge walls and two end walls";
    EXPECT_FLOAT_EQ(mesh.bounds().size().x, 1000.0f);
    EXPECT_NEAR(mesh.bounds().min().y, 0.01f, 1e-6f);
    for (int i : mesh.GetTriangles(0)) EXPECT_GT(mesh.normals()[static_cast<std::size_t>(i)].y, 0.9f);

    engine->Tick();
    RaycastHit hit;
    // x = 300 is well off the centreline but inside the 1000 m wide floor, so a hit shows that the
    // collider covers the width too.
    ASSERT_TRUE(Physics::Raycast({300, 20, 50}, Vector3::down, hit, 50.0f));
    EXPECT_NEAR(hit.point.y, 0.01f, 1e-3f);
}

TEST_F(TerrainBuild, WallsFollowTheirSegmentToggles) {
    TerrainTool* tool = MakeStrip({{0, 0, 0}, {0, 0, 100}, {0, 0, 200}});
    tool->generateFrontWall = tool->generateBackWall = false;
    tool->UpdateWallToggleList();
    tool->wallLeftEnabled = {true, false};
    tool->wallRightEnabled = {false, false};
    tool->GenerateMeshTerrain();
    const Mesh& mesh = *tool->mf->sharedMesh();
    const auto& walls = mesh.GetTriangles(1);
    ASSERT_EQ(walls.size(), 6u) << "only the left wall of the first segment";
    for (int i : walls) {
        const Vector3& v = mesh.vertices()[static_cast<std::size_t>(i)];
        EXPECT_LT(v.x, 0.0f);
        EXPECT_LE(v.z, 100.0f);
    }
}

TEST_F(TerrainBuild, ToggleListsFollowThePointCount) {
    TerrainTool* tool = MakeStrip({{0, 0, 0}, {0, 0, 100}, {0, 0, 200}, {0, 0, 300}});
    tool->UpdateWallToggleList();
    // Four points make three segments. Dropping one point keeps {false, true}; growing to five
    // points then appends true for the two new segments.
    tool->wallLeftEnabled = {false, true, false};
    tool->controlPoints.pop_back();
    tool->UpdateWallToggleList();
    EXPECT_EQ(tool->wallLeftEnabled, (std::vector<bool>{false, true})) << "shortened from the end";
    EXPECT_EQ(tool->wallRightEnabled.size(), 2u);
    tool->controlPoints.push_back({0, 0, 400});
    tool->controlPoints.push_back({0, 0, 500});
    tool->UpdateWallToggleList();
    EXPECT_EQ(tool->wallLeftEnabled, (std::vector<bool>{false, true, true, true}));
}

TEST_F(TerrainBuild, AHighPointDoesNotRaiseTheStripAndThePivotMovesWithoutMovingIt) {
    // The object stands at x = 5 and the first point is at local (10, 0, 10), so the pivot must
    // end at (15, 0, 10).
    TerrainTool* tool = MakeStrip({{10, 0, 10}, {10, 50, 110}, {10, 0, 210}}, {5, 0, 0});
    tool->GenerateMeshTerrain();
    const Mesh& mesh = *tool->mf->sharedMesh();
    for (int i : mesh.GetTriangles(0)) EXPECT_FLOAT_EQ(mesh.vertices()[static_cast<std::size_t>(i)].y, 0.01f);
    EXPECT_EQ(tool->transform()->position(), (Vector3{15, 0, 10}));
    EXPECT_EQ(tool->controlPoints[0], Vector3::zero);
    // The floor still starts where the first point was.
    float minZ = 1e9f;
    for (const Vector3& v : mesh.vertices()) minZ = std::min(minZ, tool->transform()->TransformPoint(v).z);
    EXPECT_NEAR(minZ, 10.0f, 1e-3f);
}

TEST_F(TerrainBuild, FewerThanTwoPointsLeavesNoMesh) {
    TerrainTool* tool = MakeStrip({{0, 0, 0}, {0, 0, 100}});
    tool->GenerateMeshTerrain();
    // The same tool has already built a mesh, so this checks that the old one is cleared from both
    // filter and collider.
    tool->controlPoints = {{0, 0, 0}};
    tool->GenerateMeshTerrain();
    EXPECT_EQ(tool->mf->sharedMesh(), nullptr);
    EXPECT_EQ(tool->mc->sharedMesh(), nullptr);
}

}  // namespace
}  // namespace kv
