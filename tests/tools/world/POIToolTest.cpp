/*
 * Builds points of interest in a live scene and checks what POITool makes of an outline: the
 * numbered groups, the floor mesh, the fence pieces and the pivot. The fixture puts one tool on an
 * object, and each test hands it a group as currentPOI, sets controlPoints and, where needed,
 * gateEdges, and then calls a build step. The results are read back from the group's children by
 * name, so those names are part of what is tested. An edge is written as a pair of corner indices,
 * with {3, 0} closing a four-cornered outline.
 */
#include "tools/world/POITool.h"

#include "tests/support/SceneFixture.h"

#include <algorithm>

namespace kv {
namespace {

class POIBuild : public test::SceneFixture {
protected:
    POIBuild() {
        auto* go = GameObject::Create("World");
        tool = go->AddComponent<POITool>();
    }
    // The parent target is static and outlives the test. Left set, it would point the next test's
    // tool at an object of a scene that is gone.
    ~POIBuild() override { POITool::GlobalParentTarget = nullptr; }

    // Makes the category folder on first use, so any check of the state without a folder has to
    // come before the first call.
    GameObject* Group(const std::string& name) {
        auto* g = GameObject::Create(name);
        g->transform()->SetParent(tool->GetOrCreateCategoryFolder()->transform(), false);
        return g;
    }
    // The length is captured by value because the template may run its maker after this function
    // has returned. A length of 0 gives a piece without a mesh, which leaves the tool nothing to
    // measure.
    static TemplatePtr FencePiece(float length) {
        return MakeTemplate("Fence", [length] {
            auto* go = GameObject::Create("Fence");
            if (length > 0) {
                go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateBox({length, 1.2f, 0.1f}));
                go->AddComponent<MeshRenderer>();
            }
            return go;
        });
    }
    // Gives an empty list when the group has no pieces yet.
    std::vector<GameObject*> Pieces(GameObject* group) {
        std::vector<GameObject*> out;
        if (Transform* p = group->transform()->Find("Fence/Pieces"))
            for (Transform* c : p->children()) out.push_back(c->gameObject());
        return out;
    }

    POITool* tool;
};

// Groups are created out of order and mixed with names that carry no valid index, so sorting and
// searching have to skip those.
TEST_F(POIBuild, GroupIndicesFromNames) {
    EXPECT_EQ(tool->FindFirstFreeIndex(), 0) << "no folder yet";
    Group("POI_2");
    Group("Depot");
    Group("POI_0");
    Group("POI_-3");
    Group("POI_x");
    // 0 and 2 are taken, so the gap at 1 is filled first instead of continuing after the highest
    // index. POI_-3 and POI_x take no place.
    EXPECT_EQ(tool->FindFirstFreeIndex(), 1);
    EXPECT_EQ(tool->FindContainerWithMaxIndex()->name(), "POI_2");
    tool->SortContainersByIndex();
    auto& kids = tool->TryGetCategoryFolder()->transform()->children();
    EXPECT_EQ(kids[0]->gameObject()->name(), "POI_0");
    EXPECT_EQ(kids[1]->gameObject()->name(), "POI_2");
    // -1 means no index. The whole rest of the name must be a number that is not negative, which
    // rules out POI_4b as well as POI_-3.
    const std::pair<const char*, int> names[] = {{"POI_0", 0}, {"POI_17", 17}, {"POI_-3", -1}, {"POI_x", -1},
                                                 {"POI_", -1},  {"Depot", -1},  {"", -1},       {"POI_4b", -1}};
    for (auto [name, index] : names) EXPECT_EQ(POITool::ParseIndexFromName(name), index) << name;

    auto* shared = GameObject::Create("Authored");
    POITool::GlobalParentTarget = shared;
    EXPECT_EQ(tool->GetOrCreateCategoryFolder()->transform()->parent(), shared->transform());
}

// The four corners give two triangles, hence six indices. The normals depend on the winding: wound
// the other way, the floor would face down and be invisible from above.
TEST_F(POIBuild, FloorCoversTheOutlineFacingUp) {
    tool->currentPOI = Group("POI_0");
    // The first corner starts 5 m up on purpose, to show that building drops it to the ground.
    tool->controlPoints = {{0, 5, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
    tool->UpdateMesh();
    const Mesh& floor = *tool->currentPOI->transform()->Find("Floor")->gameObject()->GetComponent<MeshFilter>()->sharedMesh();
    EXPECT_EQ(floor.name, "POI_Floor_Mesh");
    EXPECT_EQ(floor.triangles().size(), 6u);
    EXPECT_FLOAT_EQ(tool->controlPoints[0].y, 0.0f) << "points snap to the ground";
    for (const Vector3& n : floor.normals()) EXPECT_GT(n.y, 0.9f);
    for (const Vector3& v : floor.vertices()) EXPECT_FLOAT_EQ(v.y, 0.03f);
    EXPECT_NE(tool->currentPOI->transform()->Find("Floor")->gameObject()->GetComponent<MeshCollider>()->sharedMesh(), nullptr);
}

TEST_F(POIBuild, FencePiecesFillEachEdgeAndGatesStayOpen) {
    tool->currentPOI = Group("POI_0");
    // Creates the Fence child that the next line looks up.
    tool->EnsurePOIChildren();
    Transform* fence = tool->currentPOI->transform()->Find("Fence");
    tool->controlPoints = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    tool->gateEdges = {{3, 0}};

    struct Case {
        float pieceLength;  // 0: a template without a mesh, 2 m
        std::vector<float> centres;
    };
    // Pieces are spread evenly over the 10 m edge. At 2 m five fit, with centres at 1, 3, 5, 7 and
    // 9. At 4 m there are two, each taking 5 m, with centres at 2.5 and 7.5. The template with a
    // mesh comes last because its pieces are combined further down.
    for (const Case& c : {Case{0, {1, 3, 5, 7, 9}}, Case{4, {2.5f, 7.5f}}}) {
        tool->fencePrefab = FencePiece(c.pieceLength);
        tool->GenerateFence(fence);
        auto pieces = Pieces(tool->currentPOI);
        EXPECT_EQ(pieces.size(), 3 * c.centres.size()) << "three fenced edges; the closing edge is the gate";
        std::vector<float> along;
        // Piece names hold the two corners and a running number. Edge 0 to 1 runs along x, so x is
        // the distance along it.
        for (GameObject* p : pieces)
            if (p->name().rfind("Fence_0_1_", 0) == 0) along.push_back(p->transform()->position().x);
        std::sort(along.begin(), along.end());
        ASSERT_EQ(along.size(), c.centres.size());
        for (std::size_t k = 0; k < along.size(); ++k) EXPECT_NEAR(along[k], c.centres[k], 1e-4f);
        for (GameObject* p : pieces) EXPECT_EQ(p->name().find("Fence_3_0"), std::string::npos);
        EXPECT_EQ(fence->childCount(), 1) << "regenerating replaces the pieces";
    }
    // A piece on the edge from corner 1 to 2 looks along it.
    GameObject* side = nullptr;
    for (GameObject* p : Pieces(tool->currentPOI))
        if (p->name() == "Fence_1_2_0") side = p;
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->transform()->forward(), (Vector3{0, 0, 1}));

    tool->CombineFence(fence);
    const auto& combined = fence->gameObject()->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(combined->name, "POI_Fence_Mesh");
    // Three fenced edges with two pieces each, and 24 vertices per box because each of the 6 faces
    // has its own 4.
    EXPECT_EQ(combined->vertexCount(), 6 * 24) << "six box pieces";
    EXPECT_EQ(combined->subMeshCount(), 1);
}

// Control points are local to the group. The gate's middle, between (0, 0, 10) and (0, 0, 0), is
// (0, 0, 5); when the group moves there, each point must shift by -5 in z, so that corner 2 still
// lands on (10, 0, 10) in the world.
TEST_F(POIBuild, PivotMovesToTheGateWithoutMovingTheOutline) {
    auto* group = Group("POI_0");
    tool->currentPOI = group;
    tool->controlPoints = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    tool->gateEdges = {{3, 0}};
    tool->CenterPivot();
    EXPECT_EQ(group->transform()->position(), (Vector3{0, 0, 5}));
    EXPECT_EQ(tool->controlPoints[1], (Vector3{10, 0, -5}));
    EXPECT_EQ(group->transform()->TransformPoint(tool->controlPoints[2]), (Vector3{10, 0, 10}));
}

}  // namespace
}  // namespace kv
