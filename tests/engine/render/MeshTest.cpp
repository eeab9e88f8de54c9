/*
 * Checks mesh geometry with small shapes whose results can be worked out by hand: bounds, normals,
 * tangents, refused triangle lists, merging and blend shapes. Vertices have to be set before
 * triangles or normals, since both are checked against the vertex count. Mesh keeps the data, and
 * the skinned renderer applies blend weights on top of it.
 */
#include "tests/support/SceneFixture.h"

#include "platform/rendering.h"

namespace kv {
namespace {

class Meshes : public test::SceneFixture {};

TEST_F(Meshes, BoundsFollowTheVertices) {
    Mesh m;
    m.SetVertices({{-1, 0, 2}, {3, 4, 2}, {0, -2, 5}});
    EXPECT_EQ(m.bounds(), Bounds::FromMinMax({-1, -2, 2}, {3, 4, 5}));
    // Emptying the mesh must bring the bounds back to zero size, not leave the old ones.
    m.SetVertices({});
    EXPECT_EQ(m.bounds().size(), Vector3::zero);
}

TEST_F(Meshes, NormalsPointOutOfClockwiseFacesAndAverageAtSharedVertices) {
    // A roof of two faces meeting at a ridge: the ridge vertices get the mean of both normals.
    Mesh m;
    m.SetVertices({{-1, 0, 0}, {0, 1, 0}, {0, 1, 1}, {-1, 0, 1}, {1, 0, 0}, {1, 0, 1}});
    // Face 0, 3, 2 has edges (0, 0, 1) and (1, 1, 1), whose cross product (-1, 1, 0) points up and
    // out to the left. The right side mirrors it, so at the ridge the x parts cancel.
    ASSERT_TRUE(m.SetTriangles({0, 3, 2, 0, 2, 1, 4, 1, 2, 4, 2, 5}));
    m.RecalculateNormals();
    const float s = std::sqrt(0.5f);
    EXPECT_EQ(m.normals()[0], Vector3(-s, s, 0));
    EXPECT_EQ(m.normals()[4], Vector3(s, s, 0));
    EXPECT_EQ(m.normals()[1], Vector3::up);
    auto box = Mesh::CreateBox({2, 2, 2});
    std::vector<Vector3> given = box->normals();
    box->RecalculateNormals();
    EXPECT_EQ(box->normals(), given) << "the box's faces wind so that their normals point out";
}

TEST_F(Meshes, TangentsFollowTheUAxis) {
    auto plane = Mesh::CreatePlane(2.0f);
    plane->RecalculateTangents();
    // The bitangent, cross(normal, tangent) × w, must run along v (+z): cross(up, right) is -z.
    for (const Vector4& t : plane->tangents()) EXPECT_EQ(t, Vector4(1, 0, 0, -1));
}

TEST_F(Meshes, BadTrianglesAreRefused) {
    Mesh m;
    m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    struct Case {
        std::vector<int> tris;
        int subMesh;
    };
    // In turn: an index past the last vertex, a length that is not a multiple of three, a negative
    // index and a negative submesh.
    for (const Case& c : {Case{{0, 1, 3}, 0}, Case{{0, 1}, 0}, Case{{0, -1, 2}, 0}, Case{{0, 1, 2}, -1}}) {
        EXPECT_FALSE(m.SetTriangles(c.tris, c.subMesh));
    }
    EXPECT_EQ(m.subMeshCount(), 0);
    EXPECT_FALSE(m.SetNormals({Vector3::up}));
    // Filling submesh 1 on a mesh that has none creates the empty submesh 0 as well.
    EXPECT_TRUE(m.SetTriangles({0, 1, 2}, 1));
    EXPECT_EQ(m.subMeshCount(), 2);
}

TEST_F(Meshes, CombineAppliesMatricesAndKeepsSubMeshesApart) {
    auto box = Mesh::CreateBox({1, 1, 1});
    std::vector<CombineInstance> parts{
        {box, 0, Matrix4x4::Translate({-2, 0, 0})},
        {box, 0, Matrix4x4::TRS({2, 0, 0}, Quaternion::Euler(0, 0, 90), {1, 2, 1})},
    };
    Mesh merged;
    merged.CombineMeshes(parts);
    // A box has four vertices and six indices on each of its six faces, 24 and 36 in all, so two
    // give 48 and 72.
    EXPECT_EQ(merged.vertexCount(), 48);
    EXPECT_EQ(merged.subMeshCount(), 1);
    EXPECT_EQ(merged.GetTriangles(0).size(), 72u);
    EXPECT_EQ(merged.GetTriangles(0)[36], 24) << "the second part's indices move past the first's vertices";
    // Rotated 90° about z, the stretched y axis lies along x: 2 wide, 1 high.
    EXPECT_EQ(merged.bounds(), Bounds::FromMinMax({-2.5f, -0.5f, -0.5f}, {3.0f, 0.5f, 0.5f}));
    EXPECT_EQ(merged.normals()[24 + 0], Vector3::up) << "the +x face's normal turns up";

    Mesh apart;
    // Without the matrices both boxes stay at the origin on top of each other, so the bounds are
    // those of one.
    apart.CombineMeshes(parts, /*mergeSubMeshes=*/false, /*useMatrices=*/false);
    EXPECT_EQ(apart.subMeshCount(), 2);
    EXPECT_EQ(apart.bounds(), box->bounds());
}

TEST_F(Meshes, BlendShapesDeformTheSkinnedMesh) {
    auto mesh = Mesh::CreatePlane(2.0f);
    // One offset for each of the plane's four vertices.
    std::vector<Vector3> up(4, Vector3{0, 1, 0});
    ASSERT_TRUE(mesh->AddBlendShapeFrame("Raise", up));
    auto* go = GameObject::Create("Driver");
    auto* skin = go->AddComponent<SkinnedMeshRenderer>();
    skin->SetSharedMesh(mesh);
    // Weights run to 100, so 50 applies half of the offset: y rises from 0 to 0.5, and the bounds
    // move with it.
    skin->SetBlendShapeWeight(0, 50.0f);
    // A weight for a missing shape is logged and leaves shape 0 as it was.
    skin->SetBlendShapeWeight(3, 10.0f);
    EXPECT_TRUE(Logged("blend shape 3 does not exist"));
    EXPECT_EQ(skin->GetBlendShapeWeight(0), 50.0f);
    EXPECT_EQ(skin->DeformedVertices()[0].y, 0.5f);
    EXPECT_EQ(skin->bounds().center.y, 0.5f);
}

}  // namespace
}  // namespace kv
