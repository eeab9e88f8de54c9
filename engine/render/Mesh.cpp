/*
 * Holds a mesh's vertex data, sub-mesh indices and blend shapes, derives bounds, normals and
 * tangents from them, and builds boxes, planes and combined meshes. Vertices come first: the other
 * setters compare lengths or indices with the current vertex count, and refuse bad input before
 * they alter anything. Tangents need normals and uvs, so RecalculateTangents() comes after both.
 * Whatever alters the data ends with Changed(), apart from RecalculateBounds(), which leaves that
 * to its caller.
 */
#include "platform/rendering.h"

namespace kv {

namespace {
// The getters return references, so an index out of range needs an object that outlives the call.
const std::vector<int> kNoTriangles;
const std::vector<Vector3> kNoDeltas;
const std::string kNoName;

template <class T>
bool SameLength(const std::vector<T>& v, const Mesh& mesh, const char* what) {
    // An empty list passes for any vertex count, which lets a caller remove the attribute.
    if (v.empty() || static_cast<int>(v.size()) == mesh.vertexCount()) return true;
    Log::Error("[Mesh] {} '{}': {} given for {} vertices", what, mesh.name, v.size(), mesh.vertexCount());
    return false;
}
}  // namespace

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    RecalculateBounds();
    Changed();
}

bool Mesh::SetNormals(std::vector<Vector3> normals) {
    if (!SameLength(normals, *this, "SetNormals")) return false;
    normals_ = std::move(normals);
    Changed();
    return true;
}

bool Mesh::SetTangents(std::vector<Vector4> tangents) {
    if (!SameLength(tangents, *this, "SetTangents")) return false;
    tangents_ = std::move(tangents);
    Changed();
    return true;
}

bool Mesh::SetUVs(std::vector<Vector2> uv) {
    if (!SameLength(uv, *this, "SetUVs")) return false;
    uv_ = std::move(uv);
    Changed();
    return true;
}

bool Mesh::SetColors(std::vector<Color> colors) {
    if (!SameLength(colors, *this, "SetColors")) return false;
    colors_ = std::move(colors);
    Changed();
    return true;
}

void Mesh::SetSubMeshCount(int count) {
    // Growing adds empty sub-meshes and shrinking drops the last ones with their triangles; a
    // negative count acts as 0.
    subMeshes_.resize(static_cast<std::size_t>(std::max(count, 0)));
    Changed();
}

bool Mesh::SetTriangles(std::vector<int> triangles, int subMesh) {
    if (subMesh < 0) {
        Log::Error("[Mesh] SetTriangles '{}': sub-mesh {} does not exist", name, subMesh);
        return false;
    }
    if (triangles.size() % 3 != 0) {
        Log::Error("[Mesh] SetTriangles '{}': {} indices is not a whole number of triangles", name, triangles.size());
        return false;
    }
    // Every index is checked before the list is stored, because the recalculation methods use
    // indices without a check. With 4 vertices, 0 to 3 are valid.
    for (int i : triangles)
        if (i < 0 || i >= vertexCount()) {
            Log::Error("[Mesh] SetTriangles '{}': index {} is outside the {} vertices", name, i, vertexCount());
            return false;
        }
    // Setting sub-mesh 2 on a mesh that has one also creates an empty sub-mesh 1.
    if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<std::size_t>(subMesh) + 1);
    subMeshes_[static_cast<std::size_t>(subMesh)] = std::move(triangles);
    RecalculateBounds();
    Changed();
    return true;
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) return kNoTriangles;
    return subMeshes_[static_cast<std::size_t>(subMesh)];
}

// Joins the sub-meshes in order into a new list; the borders between them are lost.
std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    for (const auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starts from a real vertex, not from zero, so a mesh far from the origin does not get bounds
    // that reach back to it.
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (const Vector3& v : vertices_) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    // Faces that share a vertex add up here and are smoothed; a hard edge needs separate vertices,
    // as in CreateBox().
    std::vector<Vector3> n(vertices_.size(), Vector3::zero);
    for (const auto& s : subMeshes_)
        for (std::size_t i = 0; i + 2 < s.size(); i += 3) {
            const Vector3 &a = vertices_[s[i]], &b = vertices_[s[i + 1]], &c = vertices_[s[i + 2]];
            // Clockwise triangles face the viewer (left-handed): (b-a) x (c-a) points out.
            Vector3 face = Vector3::Cross(b - a, c - a);  // length is twice the area: area-weighted
            n[s[i]] += face;
            n[s[i + 1]] += face;
            n[s[i + 2]] += face;
        }
    for (Vector3& v : n) v = v.normalized();
    normals_ = std::move(n);
    Changed();
}

void Mesh::RecalculateTangents() {
    if (normals_.size() != vertices_.size() || uv_.size() != vertices_.size()) {
        Log::Error("[Mesh] RecalculateTangents '{}': needs normals and uvs for every vertex", name);
        return;
    }
    // Sums per vertex of the directions in which u and v grow across the surface.
    std::vector<Vector3> tan(vertices_.size(), Vector3::zero), bit(vertices_.size(), Vector3::zero);
    for (const auto& s : subMeshes_)
        for (std::size_t i = 0; i + 2 < s.size(); i += 3) {
            int i0 = s[i], i1 = s[i + 1], i2 = s[i + 2];
            Vector3 e1 = vertices_[i1] - vertices_[i0], e2 = vertices_[i2] - vertices_[i0];
            Vector2 d1 = uv_[i1] - uv_[i0], d2 = uv_[i2] - uv_[i0];
            float det = d1.x * d2.y - d2.x * d1.y;
            // The triangle has no area in uv space, so no direction can be solved and the division
            // below would blow up.
            if (Mathf::Abs(det) < 1e-12f) continue;
            float r = 1.0f / det;
            // Solves e1 = t * d1.x + b * d1.y and the same for e2. On a unit plane with d1 (0,1)
            // and d2 (1,1), det is -1, t becomes e2 - e1 = (1,0,0) and b becomes e1 = (0,0,1).
            Vector3 t = (e1 * d2.y - e2 * d1.y) * r;
            Vector3 b = (e2 * d1.x - e1 * d2.x) * r;
            for (int k : {i0, i1, i2}) {
                tan[k] += t;
                bit[k] += b;
            }
        }
    // The default stays for vertices that no usable triangle reaches, so the list still matches
    // the vertex count.
    tangents_.assign(vertices_.size(), Vector4{1, 0, 0, 1});
    for (std::size_t i = 0; i < vertices_.size(); ++i) {
        const Vector3& n = normals_[i];
        Vector3 t = (tan[i] - n * Vector3::Dot(n, tan[i])).normalized();  // Gram-Schmidt
        if (t.sqrMagnitude() == 0.0f) continue;
        // The sign tells whether the third axis must be turned to follow v, as with mirrored uvs.
        // On that unit plane n x t is (0,0,-1) against b (0,0,1), so w is -1.
        float w = Vector3::Dot(Vector3::Cross(n, t), bit[i]) < 0.0f ? -1.0f : 1.0f;
        tangents_[i] = {t.x, t.y, t.z, w};
    }
    Changed();
}

// Each name holds one set of deltas: a repeated name is refused, not added as a further frame. New
// shapes go to the end, so earlier indices stay valid.
bool Mesh::AddBlendShapeFrame(std::string shapeName, std::vector<Vector3> deltaVertices) {
    // Unlike the vertex attributes, an empty list is refused here unless the mesh has no vertices.
    if (static_cast<int>(deltaVertices.size()) != vertexCount()) {
        Log::Error("[Mesh] AddBlendShapeFrame '{}': {} deltas for {} vertices", shapeName, deltaVertices.size(),
                   vertexCount());
        return false;
    }
    if (GetBlendShapeIndex(shapeName) >= 0) {
        Log::Error("[Mesh] AddBlendShapeFrame: '{}' already has a shape '{}'", name, shapeName);
        return false;
    }
    blendShapes_.push_back({std::move(shapeName), std::move(deltaVertices)});
    Changed();
    return true;
}

const std::string& Mesh::GetBlendShapeName(int index) const {
    return index >= 0 && index < blendShapeCount() ? blendShapes_[index].name : kNoName;
}

int Mesh::GetBlendShapeIndex(std::string_view shapeName) const {
    for (int i = 0; i < blendShapeCount(); ++i)
        if (blendShapes_[i].name == shapeName) return i;
    return -1;
}

const std::vector<Vector3>& Mesh::GetBlendShapeDeltas(int index) const {
    return index >= 0 && index < blendShapeCount() ? blendShapes_[index].deltas : kNoDeltas;
}

// Removes the geometry and the shapes but keeps the name.
void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    uv_.clear();
    colors_.clear();
    subMeshes_.clear();
    blendShapes_.clear();
    bounds_ = {};
    Changed();
}

void Mesh::CombineMeshes(std::span<const CombineInstance> instances, bool mergeSubMeshes, bool useMatrices) {
    // Everything is gathered in a separate mesh, so an instance may refer to this mesh itself; its
    // data is replaced only after the last read.
    Mesh out;
    // A first pass finds which attributes occur at all. If one mesh has them, the others are
    // filled with defaults (up, zero, white), so each list keeps one entry per vertex.
    bool anyUv = false, anyNormals = false, anyColors = false;
    for (const auto& ci : instances) {
        if (!ci.mesh) continue;
        anyUv |= !ci.mesh->uv_.empty();
        anyNormals |= !ci.mesh->normals_.empty();
        anyColors |= !ci.mesh->colors_.empty();
    }
    for (const auto& ci : instances) {
        if (!ci.mesh) {
            Log::Warning("[Mesh] CombineMeshes '{}': an instance without a mesh is skipped", name);
            continue;
        }
        const Mesh& m = *ci.mesh;
        int base = out.vertexCount();
        // The inverse transpose keeps normals perpendicular under uneven scale: with x scaled by
        // 2, the normal (1,1,0) turns to (0.5,1,0) before it is normalized.
        Matrix4x4 normalMatrix = ci.transform.inverse().transpose();
        // All vertices are copied, even those the chosen sub-mesh does not use, so its indices
        // need only one common offset.
        for (int i = 0; i < m.vertexCount(); ++i) {
            out.vertices_.push_back(useMatrices ? ci.transform.MultiplyPoint3x4(m.vertices_[i]) : m.vertices_[i]);
            if (anyNormals) {
                Vector3 n = m.normals_.empty() ? Vector3::up : m.normals_[i];
                out.normals_.push_back(useMatrices ? normalMatrix.MultiplyVector(n).normalized() : n);
            }
            if (anyUv) out.uv_.push_back(m.uv_.empty() ? Vector2::zero : m.uv_[i]);
            if (anyColors) out.colors_.push_back(m.colors_.empty() ? Color::white : m.colors_[i]);
        }
        std::vector<int> tris = m.GetTriangles(ci.subMeshIndex);
        // Indices move past the vertices already gathered: after a mesh of 4, index 2 becomes 6.
        for (int& t : tris) t += base;
        if (mergeSubMeshes) {
            if (out.subMeshes_.empty()) out.subMeshes_.emplace_back();
            out.subMeshes_[0].insert(out.subMeshes_[0].end(), tris.begin(), tris.end());
        } else {
            // One sub-mesh for each instance with a mesh. A skipped instance leaves no gap, so
            // later sub-mesh numbers no longer match instance numbers.
            out.subMeshes_.push_back(std::move(tris));
        }
    }
    vertices_ = std::move(out.vertices_);
    normals_ = std::move(out.normals_);
    uv_ = std::move(out.uv_);
    colors_ = std::move(out.colors_);
    // Tangents and blend shapes are not carried over, and the old ones would not fit the new
    // vertices; call RecalculateTangents() afterwards if they are needed.
    tangents_.clear();
    subMeshes_ = std::move(out.subMeshes_);
    blendShapes_.clear();
    RecalculateBounds();
    Changed();
}

std::shared_ptr<Mesh> Mesh::CreateBox(Vector3 size) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Box";
    Vector3 h = size * 0.5f;
    // In each row v axis x u axis equals the normal, which makes the corner order below clockwise
    // seen from outside.
    const Vector3 axes[6][3] = {
        // normal, u axis, v axis
        {Vector3::right, Vector3::forward, Vector3::up}, {Vector3::left, Vector3::back, Vector3::up},
        {Vector3::up, Vector3::right, Vector3::forward}, {Vector3::down, Vector3::right, Vector3::back},
        {Vector3::forward, Vector3::left, Vector3::up},  {Vector3::back, Vector3::right, Vector3::up},
    };
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> tris;
    for (const auto& f : axes) {
        // A size of (2,4,6) gives the right face the centre (1,0,0) and half axes (0,0,3) and
        // (0,2,0).
        Vector3 c = Vector3::Scale(f[0], h), u = Vector3::Scale(f[1], h), w = Vector3::Scale(f[2], h);
        int base = static_cast<int>(v.size());
        // Four vertices of its own per face, 24 in all, so each face keeps a flat normal and the
        // full uv square.
        v.insert(v.end(), {c - u - w, c - u + w, c + u + w, c + u - w});
        n.insert(n.end(), 4, f[0]);
        uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // Has to come first, since the calls below check against the vertex count.
    mesh->SetVertices(std::move(v));
    (void)mesh->SetNormals(std::move(n));
    (void)mesh->SetUVs(std::move(uv));
    (void)mesh->SetTriangles(std::move(tris));
    return mesh;
}

std::shared_ptr<Mesh> Mesh::CreatePlane(float size, float tiles) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Plane";
    float h = size * 0.5f;
    // Lies at y = 0 around the origin: a size of 10 reaches from -5 to 5. The clockwise order
    // makes it face up, and tiles of 4 runs the uvs from 0 to 4.
    mesh->SetVertices({{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}});
    (void)mesh->SetNormals({Vector3::up, Vector3::up, Vector3::up, Vector3::up});
    (void)mesh->SetUVs({{0, 0}, {0, tiles}, {tiles, tiles}, {tiles, 0}});
    (void)mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

}  // namespace kv
