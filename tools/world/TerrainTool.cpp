/*
 * Turns a path of control points into a flat ground strip with walls, then hands the same mesh to
 * the renderer and the collider. GenerateMeshTerrain is the entry point: it readies the components
 * and wall toggles, moves the pivot to the first point and calls BuildMesh. The geometry is worked
 * out in world space, where the height is fixed, and each vertex is converted back to local space,
 * so the transform must have its final position before the build.
 */
#include "tools/world/TerrainTool.h"

#include "tools/world/WorldMesh.h"

namespace kv {

namespace {
// Vectors too short to have a direction become zero, so coinciding points add nothing to a
// bisector.
Vector3 Unit(Vector3 v) { return v.magnitude() <= 0.00001f ? Vector3::zero : v.normalized(); }
}  // namespace

// The height is overwritten after the transform, so neither the point's own y nor a tilt of the
// object reaches the strip.
Vector3 TerrainTool::WorldPosFlat(Vector3 local) const {
    Vector3 w = transform()->TransformPoint(local);
    w.y = baseHeight + groundOffset;
    return w;
}

Vector3 TerrainTool::LocalPos(Vector3 world) const { return transform()->InverseTransformPoint(world); }

void TerrainTool::EnsureComponents() {
    if (!mf) mf = GetComponent<MeshFilter>() ? GetComponent<MeshFilter>() : gameObject()->AddComponent<MeshFilter>();
    if (!mr) mr = GetComponent<MeshRenderer>() ? GetComponent<MeshRenderer>() : gameObject()->AddComponent<MeshRenderer>();
    if (!mc) mc = GetComponent<MeshCollider>() ? GetComponent<MeshCollider>() : gameObject()->AddComponent<MeshCollider>();
}

// Toggles belong to segment indices, not to points: four points keep three toggles, and a point
// inserted midway leaves the earlier values at their old indices. Dropping below two points
// empties both lists, so a path that grows again starts with all walls on.
void TerrainTool::UpdateWallToggleList() {
    const std::size_t segments = controlPoints.size() > 1 ? controlPoints.size() - 1 : 0;
    for (auto* list : {&wallLeftEnabled, &wallRightEnabled}) {
        while (list->size() < segments) list->push_back(true);
        while (list->size() > segments) list->pop_back();
    }
}

Vector3 TerrainTool::GetBisectorAtPoint(const std::vector<Vector3>& path, int index) const {
    const int n = static_cast<int>(path.size());
    const Vector3 P = WorldPosFlat(path[static_cast<std::size_t>(index)]);
    Vector3 previous, next;
    if (index > 0) previous = WorldPosFlat(path[static_cast<std::size_t>(index - 1)]);
    if (index + 1 < n) next = WorldPosFlat(path[static_cast<std::size_t>(index + 1)]);
    // An end point has one neighbour, so the missing one is mirrored through it; both directions
    // then agree and the strip ends square to its segment.
    if (index == 0) previous = P - Unit(next - P);
    if (index == n - 1) next = P + Unit(P - previous);
    const Vector3 dIn = Unit(P - previous), dOut = Unit(next - P);
    const Vector3 sum = dIn + dOut;
    // The directions cancel where the path doubles straight back, and the incoming one stands in.
    return sum.magnitude() < 0.0001f ? dIn : sum.normalized();
}

void TerrainTool::AddEndWall(const std::vector<Vector3>& path, std::vector<Vector3>& verts, std::vector<Vector2>& uvs,
                             std::vector<int>& trisWall, float accLen, bool isStart) const {
    (void)accLen;  // the end walls repeat their texture across the strip, not along it
    const int i = isStart ? 0 : static_cast<int>(path.size()) - 1;
    const Vector3 W = WorldPosFlat(path[static_cast<std::size_t>(i)]);
    Vector3 d = GetBisectorAtPoint(path, i);
    // Pointing the direction into the strip at both ends lets one winding serve both walls, each
    // facing inward.
    if (!isStart) d = -d;
    const Vector3 side = Unit(Vector3::Cross(Vector3::up, d));
    const float h = stripWidth / 2;
    const int s = static_cast<int>(verts.size());
    const Vector3 up = Vector3::up * stripHeight;
    verts.insert(verts.end(), {LocalPos(W - side * h), LocalPos(W - side * h + up), LocalPos(W + side * h),
                               LocalPos(W + side * h + up)});
    const float U = stripWidth / repeatWallH, V = stripHeight / repeatWallV;
    uvs.insert(uvs.end(), {{0, 0}, {0, V}, {U, 0}, {U, V}});
    trisWall.insert(trisWall.end(), {s, s + 2, s + 1, s + 2, s + 3, s + 1});
}

std::shared_ptr<Mesh> TerrainTool::BuildMesh(const std::vector<Vector3>& path) {
    std::vector<Vector3> verts;
    std::vector<Vector2> uvs;
    std::vector<int> floor, walls;
    float dist = 0;
    const float h = stripWidth / 2;
    const Vector3 up = Vector3::up * stripHeight;
    for (std::size_t k = 0; k < path.size(); ++k) {
        if (k > 0) dist += (path[k] - path[k - 1]).magnitude();
        const Vector3 W = WorldPosFlat(path[k]);
        const Vector3 side = Unit(Vector3::Cross(Vector3::up, GetBisectorAtPoint(path, static_cast<int>(k))));
        const Vector3 L = W - side * h, R = W + side * h;
        // Six vertices per point: floor left and right, then bottom and top of the left wall and
        // of the right. Floor and walls share none, so each has its own texture coordinates and
        // the edge between them stays sharp when normals are recalculated.
        verts.insert(verts.end(), {LocalPos(L), LocalPos(R), LocalPos(L), LocalPos(L + up), LocalPos(R), LocalPos(R + up)});
        const float uf = dist / repeatFloorH, uw = dist / repeatWallH;
        uvs.insert(uvs.end(), {{uf, 0}, {uf, stripWidth / repeatFloorV}, {uw, 0}, {uw, stripHeight / repeatWallV},
                               {uw, 0}, {uw, stripHeight / repeatWallV}});
    }
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        const int b = static_cast<int>(6 * k);
        // Point k starts at vertex 6k, so segment 1 joins vertices 6 to 11 with 12 to 17.
        floor.insert(floor.end(), {b, b + 6, b + 1, b + 1, b + 6, b + 7});
        // A segment without a toggle gets no wall, which is why the lists are resized before the
        // build.
        if (k < wallLeftEnabled.size() && wallLeftEnabled[k]) walls.insert(walls.end(), {b + 2, b + 3, b + 8, b + 3, b + 9, b + 8});
        if (k < wallRightEnabled.size() && wallRightEnabled[k])
            walls.insert(walls.end(), {b + 4, b + 10, b + 5, b + 5, b + 10, b + 11});
    }
    // End walls go in last because the segment indices above count on the path's vertices starting
    // at 0.
    if (generateFrontWall) AddEndWall(path, verts, uvs, walls, dist, true);
    if (generateBackWall) AddEndWall(path, verts, uvs, walls, dist, false);

    auto mesh = std::make_shared<Mesh>();
    mesh->name = "MeshTerrainFlat";
    mesh->SetVertices(std::move(verts));
    mesh->SetUVs(std::move(uvs));
    mesh->SetSubMeshCount(2);
    mesh->SetTriangles(std::move(floor), 0);
    mesh->SetTriangles(std::move(walls), 1);
    mesh->RecalculateNormals();
    mesh->RecalculateTangents();
    mesh->RecalculateBounds();
    return mesh;
}

void TerrainTool::GenerateMeshTerrain() {
    EnsureComponents();
    UpdateWallToggleList();
    if (controlPoints.size() < 2) {
        mf->SetSharedMesh(nullptr);
        mc->SetSharedMesh(nullptr);
        return;
    }
    // The pivot moves to the first point, the points staying where they are in the world. It
    // moves before the build: a mesh built from the points before the shift would sit off by the
    // first point's offset until the next rebuild.
    const Vector3 first = controlPoints.front();
    for (Vector3& p : controlPoints) p = p - first;
    // TransformVector applies rotation and scale to the shift. Unrotated and unscaled at x = 10,
    // points at 5 and 25 become 0 and 20 with the object at 15. A repeated call shifts by zero.
    transform()->SetPosition(transform()->position() + transform()->TransformVector(first));

    auto mesh = BuildMesh(controlPoints);
    mf->SetSharedMesh(mesh);
    mc->SetSharedMesh(nullptr);
    // A convex collider would fill the space between the walls.
    mc->SetConvex(false);
    mc->SetIsTrigger(false);
    mc->SetSharedMesh(ToPhysicsMesh(*mesh));
    // Material order follows the sub-meshes: floor first, walls second. With no terrain material
    // the renderer keeps what it has, even if a wall material is set.
    if (terrainMaterial) mr->SetSharedMaterials({terrainMaterial, wallMaterial ? wallMaterial : terrainMaterial});
    mr->shadowCastingMode = ShadowCastingMode::Off;
}

void TerrainTool::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Field("controlPoints", static_cast<int>(controlPoints.size()));
    inspector.Bind("GenerateMeshTerrain", this, &TerrainTool::GenerateMeshTerrain);
}

}  // namespace kv
