/*
 * Turns the connections of the manager's nodes into one mesh. Start gets the mesh components and
 * leaves the building to a coroutine one frame later; GenerateRoad can also be run again from the
 * inspector and then replaces the mesh. The quads come from GPSRoute::AddQuad, with their texture
 * coordinates overwritten.
 */
#include "game/navigation/GPSRoad.h"

#include "game/navigation/GPSManager.h"
#include "game/navigation/GPSRoute.h"

#include <utility>

namespace kv {

void GPSRoad::AddQuad(Vector3 a, Vector3 b, float width, std::vector<Vector3>& verts, std::vector<int>& tris,
                      std::vector<Vector2>& uvs, int& index) {
    // Taken before the append: it is where the four new corners will start in a list that already
    // holds earlier quads.
    const std::size_t first = uvs.size();
    GPSRoute::AddQuad(a, b, width, verts, tris, uvs, index, 0.0f);
    // Every quad shows the whole texture; the route's v runs on along its quads instead.
    uvs[first] = {0, 0};
    uvs[first + 1] = {1, 0};
    uvs[first + 2] = {0, 1};
    uvs[first + 3] = {1, 1};
}

void GPSRoad::Start() {
    meshFilter = gameObject()->GetOrAddComponent<MeshFilter>();
    meshRenderer = gameObject()->GetOrAddComponent<MeshRenderer>();
    if (roadMaterial) meshRenderer->SetSharedMaterial(roadMaterial);
    StartCoroutine(GenerateNextFrame());
}

Sequence GPSRoad::GenerateNextFrame() {
    co_await NextFrame();  // the nodes are registered by then
    GenerateRoad();
}

void GPSRoad::GenerateRoad() {
    GPSManager* gps = GPSManager::Instance();
    if (!gps || gps->nodes.size() < 2) {
        Log::Warning("❌ GPSManager belum punya node cukup untuk generate road!");
        return;
    }
    std::vector<Vector3> verts;
    std::vector<int> tris;
    std::vector<Vector2> uvs;
    int index = 0;
    const Vector3 up{0, yOffset, 0};
    // Three nodes in a two-way chain store four connections, which gives 4 quads and 16 vertices.
    for (const Ref<GPSNode>& node : gps->nodes) {
        if (!node) continue;
        const Vector3 from = node->transform()->position() + up;
        // Looping over the list without as_const would count as an edit and make the next route
        // search rebuild its index.
        for (const GPSNode::Connection& c : std::as_const(node->connections))
            if (c.targetNode) AddQuad(from, c.targetNode->transform()->position() + up, roadWidth, verts, tris, uvs, index);
    }
    if (verts.empty()) {
        Log::Error("❌ Tidak ada mesh road yang tergenerate!");
        return;
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "GPSRoad";
    mesh->SetVertices(std::move(verts));
    mesh->SetTriangles(std::move(tris));
    mesh->SetUVs(std::move(uvs));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    if (meshFilter) meshFilter->SetSharedMesh(std::move(mesh));
}

void GPSRoad::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("vertexCount", meshFilter && meshFilter->sharedMesh() ? meshFilter->sharedMesh()->vertexCount() : 0);
    in.Bind("GenerateRoad", this, &GPSRoad::GenerateRoad);
}

}  // namespace kv
