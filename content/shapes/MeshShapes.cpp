/*
 * Computes vertex, normal, UV and index arrays for simple solids, then merges placed solids into
 * one mesh per model. Both shape makers send their triangles through AddTriangle, which settles
 * the winding from an outward direction, and end in Finish. MeshKit gathers placed pieces by slot
 * until Bake merges them. AddMeshObject shows a mesh under a parent; for a baked kit its materials
 * must be listed in slot order.
 */
#include "content/shapes/MeshShapes.h"

#include <cmath>
#include <numbers>

namespace kv {

namespace {
// Front faces wind clockwise: (b - a) × (c - a) points out of the surface.
void AddTriangle(std::vector<int>& tris, const std::vector<Vector3>& v, int a, int b, int c, Vector3 outward) {
    // Corners may come in either order, since a triangle facing against outward has two of them
    // swapped. Only the sign counts, so outward need not be a unit vector.
    if (Vector3::Dot(Vector3::Cross(v[b] - v[a], v[c] - v[a]), outward) < 0.0f) std::swap(b, c);
    tris.insert(tris.end(), {a, b, c});
}

std::shared_ptr<Mesh> Finish(std::string name, std::vector<Vector3> v, std::vector<Vector3> n, std::vector<Vector2> uv,
                             std::vector<int> tris) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    mesh->SetVertices(std::move(v));
    (void)mesh->SetNormals(std::move(n));
    (void)mesh->SetUVs(std::move(uv));
    (void)mesh->SetTriangles(std::move(tris));
    return mesh;
}
}  // namespace

std::shared_ptr<Mesh> CreateCylinder(float radius, float length, int segments) {
    // With two segments the opposite ring directions would cancel in the side loop and leave
    // AddTriangle no outward direction, so three is the least.
    segments = std::max(segments, 3);
    float h = length * 0.5f;
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> tris;
    auto ring = [&](int i) {
        float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        return Vector3(0.0f, std::cos(a), std::sin(a));
    };
    // Sides: two rings sharing smooth normals.
    for (int i = 0; i <= segments; ++i) {
        // The first ring point is repeated at i = segments so that u ends at 1 instead of running
        // back to 0 across the last quad; 16 segments give 34 side vertices.
        Vector3 d = ring(i);
        float u = static_cast<float>(i) / static_cast<float>(segments);
        v.insert(v.end(), {Vector3(-h, 0, 0) + d * radius, Vector3(h, 0, 0) + d * radius});
        n.insert(n.end(), {d, d});
        uv.insert(uv.end(), {{u, 0}, {u, 1}});
    }
    for (int i = 0; i < segments; ++i) {
        int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        Vector3 out = ring(i) + ring(i + 1);
        AddTriangle(tris, v, a, b, d, out);
        AddTriangle(tris, v, a, d, c, out);
    }
    // Caps: a fan around a centre each.
    for (float side : {-1.0f, 1.0f}) {
        Vector3 normal(side, 0, 0);
        // Caps need vertices of their own, because their normals point along x while the sides'
        // point away from the axis.
        int centre = static_cast<int>(v.size());
        v.push_back({side * h, 0, 0});
        n.push_back(normal);
        uv.push_back({0.5f, 0.5f});
        for (int i = 0; i < segments; ++i) {
            Vector3 d = ring(i);
            v.push_back(Vector3(side * h, 0, 0) + d * radius);
            n.push_back(normal);
            uv.push_back({0.5f + d.y * 0.5f, 0.5f + d.z * 0.5f});
        }
        // The rim has no repeated point, so the last triangle wraps round: with 16 segments, i =
        // 15 joins rim points 15 and 0.
        for (int i = 0; i < segments; ++i)
            AddTriangle(tris, v, centre, centre + 1 + i, centre + 1 + (i + 1) % segments, normal);
    }
    return Finish("Cylinder", std::move(v), std::move(n), std::move(uv), std::move(tris));
}

std::shared_ptr<Mesh> CreateExtrusion(std::span<const Vector2> profileZY, float width) {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> tris;
    const int count = static_cast<int>(profileZY.size());
    // Fewer than three points enclose no area; the caller gets a mesh without vertices, not null.
    if (count < 3) return Finish("Extrusion", {}, {}, {}, {});
    float h = width * 0.5f;
    Vector2 mid = Vector2::zero;
    Vector2 lo = profileZY[0], hi = profileZY[0];
    for (Vector2 p : profileZY) {
        mid = mid + p;
        lo = Vector2::Min(lo, p);
        hi = Vector2::Max(hi, p);
    }
    // The mean of the points lies inside a convex outline, which the fan and the outward test
    // below both rely on.
    mid = mid / static_cast<float>(count);
    // The floor of 1e-4 keeps mapped from dividing by zero when the profile has no extent along
    // one axis.
    Vector2 span = Vector2::Max(hi - lo, {1e-4f, 1e-4f});
    auto mapped = [&](Vector2 p) { return Vector2((p.x - lo.x) / span.x, (p.y - lo.y) / span.y); };
    // The two side faces, flat, fanned from the profile's centre (the profile is convex).
    for (float side : {-1.0f, 1.0f}) {
        Vector3 normal(side, 0, 0);
        int centre = static_cast<int>(v.size());
        v.push_back({side * h, mid.y, mid.x});
        n.push_back(normal);
        uv.push_back(mapped(mid));
        for (Vector2 p : profileZY) {
            v.push_back({side * h, p.y, p.x});
            n.push_back(normal);
            uv.push_back(mapped(p));
        }
        for (int i = 0; i < count; ++i) AddTriangle(tris, v, centre, centre + 1 + i, centre + 1 + (i + 1) % count, normal);
    }
    // The band around the profile, one flat quad per edge.
    for (int i = 0; i < count; ++i) {
        Vector2 a = profileZY[i], b = profileZY[(i + 1) % count];
        Vector2 edgeMid = (a + b) * 0.5f;
        Vector2 d = b - a;
        // A perpendicular to the edge, turned round if it points towards the centre, so either
        // winding works. For a bottom edge from (-1.8, 0.35) to (1.9, 0.35), d is (3.7, 0) and
        // out2 is (0, -3.7), which already points down and stays.
        Vector2 out2(d.y, -d.x);
        if (Vector2::Dot(out2, edgeMid - mid) < 0.0f) out2 = out2 * -1.0f;
        Vector3 out = Vector3(0, out2.y, out2.x).normalized();
        // Four vertices per edge, shared with no neighbour, keep each quad's normal flat and the
        // corners sharp.
        int base = static_cast<int>(v.size());
        v.insert(v.end(), {{-h, a.y, a.x}, {h, a.y, a.x}, {h, b.y, b.x}, {-h, b.y, b.x}});
        n.insert(n.end(), 4, out);
        uv.insert(uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        AddTriangle(tris, v, base, base + 1, base + 2, out);
        AddTriangle(tris, v, base, base + 2, base + 3, out);
    }
    return Finish("Extrusion", std::move(v), std::move(n), std::move(uv), std::move(tris));
}

void MeshKit::Add(int slot, std::shared_ptr<const Mesh> mesh, Vector3 position, Vector3 scale, Vector3 euler) {
    // A slot outside the kit throws std::out_of_range; a negative one turns into a huge index and
    // throws too.
    pieces_.at(static_cast<std::size_t>(slot))
        .push_back({std::move(mesh), 0, Matrix4x4::TRS(position, Quaternion::Euler(euler), scale)});
}

void MeshKit::AddBox(int slot, Vector3 position, Vector3 size, Vector3 euler) {
    Add(slot, Mesh::CreateBox(size), position, Vector3::one, euler);
}

void MeshKit::AddCylinder(int slot, Vector3 position, float radius, float length, Vector3 euler, int segments) {
    Add(slot, CreateCylinder(radius, length, segments), position, Vector3::one, euler);
}

bool MeshKit::empty() const {
    for (const auto& slot : pieces_)
        if (!slot.empty()) return false;
    return true;
}

// Merges twice: first the pieces of each slot into one mesh, then those meshes side by side as
// sub-meshes. The stored pieces stay, so a kit can be baked again.
std::shared_ptr<Mesh> MeshKit::Bake(std::string name) const {
    std::vector<CombineInstance> slots;
    for (const auto& pieces : pieces_) {
        auto merged = std::make_shared<Mesh>();
        if (!pieces.empty()) merged->CombineMeshes(pieces);
        // An empty slot still adds its empty mesh, so later slots keep their index and with it
        // their material.
        slots.push_back({merged});
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    mesh->CombineMeshes(slots, /*mergeSubMeshes=*/false);
    return mesh;
}

GameObject* AddMeshObject(std::string name, Transform* parent, std::shared_ptr<Mesh> mesh,
                          std::vector<std::shared_ptr<Material>> materials, Vector3 localPosition) {
    auto* go = GameObject::Create(std::move(name), parent);
    go->transform()->SetLocalPosition(localPosition);
    go->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    go->AddComponent<MeshRenderer>()->SetSharedMaterials(std::move(materials));
    return go;
}

std::shared_ptr<Material> MakeMaterial(std::string name, Color color, ShaderKind shader) {
    auto material = std::make_shared<Material>(shader, std::move(name));
    material->SetColor(color);
    return material;
}

}  // namespace kv
