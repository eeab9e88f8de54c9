/*
 * Builds the floor and fence of an area outlined by control points, and keeps the numbered
 * containers of such areas in a category folder. The outline in controlPoints is shared state,
 * held in the local space of currentPOI: moving the pivot rewrites it and UpdateMesh flattens it
 * before triangulating the floor. The fence takes its own path, where GenerateFence places prefab
 * copies along the edges that are not gates and CombineFence then merges those copies into one
 * mesh. CombineFence therefore needs GenerateFence to have run first.
 */
#include "tools/world/POITool.h"

#include "tools/world/WorldMesh.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace kv {

GameObject* POITool::ContainerRoot() const { return GlobalParentTarget ? GlobalParentTarget.get() : gameObject(); }

GameObject* POITool::TryGetCategoryFolder() const {
    GameObject* root = ContainerRoot();
    Transform* folder = root ? root->transform()->Find(CATEGORY_NAME) : nullptr;
    return folder ? folder->gameObject() : nullptr;
}

// Safe to call repeatedly: an existing folder is returned as it is. Null comes back only when
// there is no root to hang it on.
GameObject* POITool::GetOrCreateCategoryFolder() {
    if (GameObject* folder = TryGetCategoryFolder()) return folder;
    GameObject* root = ContainerRoot();
    if (!root) return nullptr;
    auto* folder = GameObject::Create(CATEGORY_NAME);
    folder->transform()->SetParent(root->transform(), false);
    return folder;
}

// Gives -1 for whatever is not the prefix followed by a whole non-negative int: a bare prefix,
// trailing characters ("12b"), a negative number or one too large for int. Leading zeros pass, so
// "007" and "7" share index 7.
int POITool::ParseIndexFromName(std::string_view name) {
    const std::string_view prefix = GROUP_PREFIX;
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return -1;
    std::string_view rest = name.substr(prefix.size());
    int value = -1;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (ec != std::errc() || end != rest.data() + rest.size() || value < 0) return -1;
    return value;
}

int POITool::FindFirstFreeIndex() const {
    GameObject* folder = TryGetCategoryFolder();
    if (!folder) return 0;
    std::set<int> used;
    // Names that do not parse put -1 in the set, which is harmless because the search starts at 0.
    // Indices 0, 1 and 3 give 2.
    for (Transform* c : folder->transform()->children()) used.insert(ParseIndexFromName(c->gameObject()->name()));
    int i = 0;
    while (used.count(i)) ++i;
    return i;
}

void POITool::SortContainersByIndex() {
    GameObject* folder = TryGetCategoryFolder();
    if (!folder) return;
    // Gathered into a list first, since SetSiblingIndex reorders the very children being walked.
    std::vector<std::pair<int, Transform*>> indexed;
    for (Transform* c : folder->transform()->children())
        if (int i = ParseIndexFromName(c->gameObject()->name()); i >= 0) indexed.emplace_back(i, c);
    std::stable_sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Placing in ascending order keeps the slots already filled in place, and children without an
    // index end up behind. For example 2, x, 0 becomes 0, 2, x.
    for (std::size_t k = 0; k < indexed.size(); ++k) indexed[k].second->SetSiblingIndex(static_cast<int>(k));
}

GameObject* POITool::FindContainerWithMaxIndex() const {
    GameObject* folder = TryGetCategoryFolder();
    if (!folder) return nullptr;
    GameObject* best = nullptr;
    int bestIndex = -1;
    for (Transform* c : folder->transform()->children()) {
        int i = ParseIndexFromName(c->gameObject()->name());
        // Starting from -1 with a strict comparison skips unparsed names, and the first of two
        // equal indices wins. Null is returned if no child has an index.
        if (i > bestIndex) {
            bestIndex = i;
            best = c->gameObject();
        }
    }
    return best;
}

GameObject* POITool::EnsurePOIChildren() {
    if (!currentPOI) return nullptr;
    Transform* group = currentPOI->transform();
    // Components are added only on creation, so a child already named "Floor" must bring its own
    // filter and collider: UpdateMesh uses both unchecked.
    if (!group->Find("Floor")) {
        auto* floor = GameObject::Create("Floor", group);
        floor->AddComponent<MeshFilter>();
        floor->AddComponent<MeshRenderer>();
        auto* collider = floor->AddComponent<MeshCollider>();
        collider->SetConvex(false);
        collider->SetIsTrigger(false);
    }
    if (!group->Find("Fence")) GameObject::Create("Fence", group);
    return currentPOI;
}

void POITool::SnapPointsToY() {
    for (Vector3& p : controlPoints) p.y = 0;
}

std::shared_ptr<Mesh> POITool::GenerateFloorMesh(const std::vector<Vector3>& pts, float ground) {
    if (pts.size() < 3) return nullptr;
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    // One vertex per point, in the same order, because the triangle indices refer to positions in
    // pts. The point's own y is ignored in favour of ground.
    for (const Vector3& p : pts) {
        vertices.push_back({p.x, ground, p.z});
        // The texture coordinates follow local x and z, one repeat every 5 units: x = 10 gives u =
        // 2.
        uv.push_back({p.x * 0.2f, p.z * 0.2f});
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "POI_Floor_Mesh";
    mesh->SetVertices(std::move(vertices));
    mesh->SetUVs(std::move(uv));
    mesh->SetTriangles(Triangulator::FromXZ(pts).Triangulate());
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

void POITool::UpdateMesh(bool skipFence) {
    (void)skipFence;  // the fence is rebuilt by GenerateFence alone
    if (!currentPOI) return;
    EnsurePOIChildren();
    SnapPointsToY();
    GameObject* floor = currentPOI->transform()->Find("Floor")->gameObject();
    // Fewer than three points enclose no area, so the old mesh is taken off both the filter and
    // the collider, or the former floor would still be drawn and hit.
    if (controlPoints.size() < 3) {
        floor->GetComponent<MeshFilter>()->SetSharedMesh(nullptr);
        floor->GetComponent<MeshCollider>()->SetSharedMesh(nullptr);
        return;
    }
    AttachWorldMesh(floor, GenerateFloorMesh(controlPoints, groundOffset),
                    material ? std::vector<std::shared_ptr<Material>>{material} : std::vector<std::shared_ptr<Material>>{});
}

// Moves the pivot while the outline stays put in the world: the points lose the shift and the
// group gains it. TransformVector turns the local shift into a world one, so a rotated group moves
// the right way.
void POITool::ShiftPivotToLocal(Vector3 newPivotLocal) {
    if (!currentPOI) return;
    const Vector3 shift{newPivotLocal.x, 0, newPivotLocal.z};
    for (Vector3& p : controlPoints) p = p - shift;
    Transform* group = currentPOI->transform();
    group->SetPosition(group->position() + group->TransformVector(shift));
    UpdateMesh();
}

void POITool::RecenterContainerPivotToFirstNode() {
    if (!controlPoints.empty()) ShiftPivotToLocal(controlPoints.front());
}

// Uses the middle of the first gate, or the first point when there is no gate. Gate ends at (2, 0)
// and (6, 4) in x, z put the pivot at (4, 2).
void POITool::CenterPivot() {
    if (controlPoints.size() >= 2 && !gateEdges.empty()) {
        const int last = static_cast<int>(controlPoints.size()) - 1;
        // Gate indices may exceed the current outline, so they are clamped: with 5 points, 9 reads
        // point 4.
        const Vector3 a = controlPoints[static_cast<std::size_t>(std::clamp(gateEdges[0].first, 0, last))];
        const Vector3 b = controlPoints[static_cast<std::size_t>(std::clamp(gateEdges[0].second, 0, last))];
        ShiftPivotToLocal({(a.x + b.x) / 2, 0, (a.z + b.z) / 2});
        return;
    }
    RecenterContainerPivotToFirstNode();
}

// The order of the ends does not matter, so the closing edge 3 to 0 of a square matches a gate
// stored as (0, 3).
bool POITool::IsGate(int i, int j) const {
    return std::any_of(gateEdges.begin(), gateEdges.end(), [&](const auto& g) {
        return (g.first == i && g.second == j) || (g.first == j && g.second == i);
    });
}

// Needs fencePrefab to be set, which GenerateFence checks beforehand. Without a mesh the length is
// 2.
float POITool::PieceLength() const {
    // A throwaway copy tells the piece's size; its mesh, if it has one, sets the length.
    GameObject* probe = Instantiate(*fencePrefab);
    float length = 2.0f;
    if (probe) {
        for (MeshFilter* f : probe->GetComponentsInChildren<MeshFilter>(true))
            if (f->sharedMesh()) {
                Vector3 size = f->sharedMesh()->bounds().size();
                // The longer horizontal side counts as the length, and the 0.01 floor keeps
                // GenerateFence from dividing by zero.
                length = std::max({size.x, size.z, 0.01f});
                break;
            }
        Object::DestroyImmediate(probe);
    }
    return length;
}

// The removal has to be immediate: with a deferred one, Find would return the same child again and
// the loop would not end.
void POITool::ClearFence(Transform* fenceRoot) {
    if (!fenceRoot) return;
    while (Transform* old = fenceRoot->Find("Pieces")) Object::DestroyImmediate(old->gameObject());
}

void POITool::GenerateFence(Transform* fenceRoot) {
    // These checks come before the clearing, so a call that stops here leaves earlier pieces
    // standing.
    if (!useFence || !fencePrefab || controlPoints.size() < 2 || !fenceRoot) return;
    ClearFence(fenceRoot);
    auto* pieces = GameObject::Create("Pieces");
    pieces->transform()->SetParent(fenceRoot, false);
    const float piece = PieceLength();
    const int n = static_cast<int>(controlPoints.size());
    Transform* space = currentPOI ? currentPOI->transform() : transform();
    for (int i = 0; i < n; ++i) {
        // The modulo closes the outline, joining the last point to the first.
        const int j = (i + 1) % n;
        if (IsGate(i, j)) continue;
        const Vector3 A = space->TransformPoint(controlPoints[static_cast<std::size_t>(i)]);
        const Vector3 B = space->TransformPoint(controlPoints[static_cast<std::size_t>(j)]);
        const float L = (B - A).magnitude();
        // Coinciding points have no direction, and dividing by L below would fail.
        if (L <= 0.00001f) continue;
        const Vector3 d = (B - A) / L;
        // The piece count is rounded and the spacing stretched to fill the edge exactly. With a 2
        // m piece, a 7 m edge gives 3.5, so 4 pieces 1.75 m apart, the first centred at 0.875; a 5
        // m edge gives 2.5, so 2 pieces 2.5 m apart.
        const int count = std::max(1, Mathf::RoundToInt(L / piece));  // halves go to the even neighbour
        const float p = L / static_cast<float>(count);
        for (int k = 0; k < count; ++k) {
            GameObject* copy = Instantiate(*fencePrefab, A + d * (p / 2 + p * static_cast<float>(k)),
                                           Quaternion::LookRotation(d, Vector3::up), pieces->transform());
            if (copy) copy->SetName("Fence_" + std::to_string(i) + "_" + std::to_string(j) + "_" + std::to_string(k));
        }
    }
}

void POITool::CombineFence(Transform* fenceRoot) {
    if (!useFence || !fenceRoot) return;
    Transform* pieces = fenceRoot->Find("Pieces");
    if (!pieces || pieces->childCount() == 0) return;
    std::vector<CombineInstance> combine;
    std::vector<std::shared_ptr<Material>> materials;
    // Takes each piece from its own space through world space into the root's, so the merged mesh
    // fits the root wherever that stands.
    const Matrix4x4 toRoot = fenceRoot->worldToLocalMatrix();
    for (MeshFilter* f : pieces->gameObject()->GetComponentsInChildren<MeshFilter>(true)) {
        if (!f->sharedMesh()) continue;
        // The pieces merge into a single submesh, so the materials of the first piece with a mesh
        // serve for the whole fence.
        if (combine.empty())
            if (auto* r = f->GetComponent<MeshRenderer>()) materials = r->sharedMaterials();
        combine.push_back({f->sharedMesh(), 0, toRoot * f->transform()->localToWorldMatrix()});
    }
    if (combine.empty()) return;
    GameObject* root = fenceRoot->gameObject();
    if (!root->GetComponent<MeshFilter>()) root->AddComponent<MeshFilter>();
    if (!root->GetComponent<MeshRenderer>()) root->AddComponent<MeshRenderer>();
    if (!root->GetComponent<MeshCollider>()) {
        auto* collider = root->AddComponent<MeshCollider>();
        collider->SetConvex(false);
        collider->SetIsTrigger(false);
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "POI_Fence_Mesh";
    mesh->CombineMeshes(combine, /*mergeSubMeshes=*/true, /*useMatrices=*/true);
    root->GetComponent<MeshFilter>()->SetSharedMesh(mesh);
    if (!materials.empty()) root->GetComponent<MeshRenderer>()->SetSharedMaterials(materials);
}

void POITool::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Field("controlPoints", static_cast<int>(controlPoints.size()));
}

}  // namespace kv
