/*
 * Turns hand-placed control points into the meshes of one stretch of road. GenerateRoad drives it:
 * the points are sampled into a centreline, its climb is limited, long stretches are cut, and the
 * mesh builders then sweep a cross-section along the result. The builders depend on their order.
 * CreateRoadMesh places the mesh folder from which the terrain and the medians measure their
 * vertices, and CreateTerrainMesh fills the outer edges on which the background strips stand. The
 * sampling steps are static and share no state, so each can be used without the rest.
 */
#include "tools/world/RoadTool.h"

#include "platform/physics.h"
#include "tools/world/WorldMesh.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr float kTwoPi = 2.0f * Mathf::PI;

/// Direction and length in the horizontal plane; zero direction for a leg of 0.00001 m or less.
struct Leg {
    Vector3 dir;
    float length;
};
// Height is left out, so corner angles and runs are those seen on a map, however steep the leg is.
Leg Horizontal(Vector3 from, Vector3 to) {
    Vector3 d{to.x - from.x, 0.0f, to.z - from.z};
    float len = d.magnitude();
    return {len > 0.00001f ? d / len : Vector3::zero, len};
}

}  // namespace

// Steps by full turns, so it suits angles near the range such as those from atan2: -pi/2 becomes 3
// pi/2. Both ends of the range stay as they are, so 0 and 2 pi are not folded together.
float RoadTool::NormalizeAngle(float a) {
    while (a < 0.0f) a += kTwoPi;
    while (a > kTwoPi) a -= kTwoPi;
    return a;
}

// The distance is counted back from B: with A at height 0, B at 10 and a length of 100, a point 25
// before B gets 7.5. The clamp holds points beyond either end at that end's height, and the floor
// on the length avoids dividing by zero.
float RoadTool::LerpAlongSegmentY(Vector3 A, Vector3 B, float distFromBToPoint, float lenAB) {
    return A.y + (B.y - A.y) * Mathf::Clamp01((lenAB - distFromBToPoint) / std::max(lenAB, 0.000001f));
}

std::vector<int> RoadTool::OffsetTriangles(const std::vector<int>& tris, int offset) {
    std::vector<int> out(tris);
    for (int& i : out) i += offset;
    return out;
}

// Keeps the first and last point and replaces each inner point by an arc, or by the point itself
// where no arc can be made. Heights are worked out apart from the arc, which lies in the
// horizontal plane.
std::vector<Vector3> RoadTool::SamplePolylineWithFillets(const std::vector<Vector3>& pts, float radius, int segs) {
    std::vector<Vector3> out;
    if (pts.empty()) return out;
    out.push_back(pts.front());
    // Without an inner point there is no corner, so one or two points come back unchanged.
    if (pts.size() < 3) {
        if (pts.size() > 1) out.push_back(pts.back());
        return out;
    }
    const int s = std::max(1, segs);
    for (std::size_t k = 1; k + 1 < pts.size(); ++k) {
        const Vector3 P0 = pts[k - 1], P1 = pts[k], P2 = pts[k + 1];
        const Leg in = Horizontal(P0, P1), out2 = Horizontal(P1, P2);
        const Vector3 d1 = in.dir, d2 = out2.dir;
        const float L1 = in.length, L2 = out2.length;
        // A leg of no length has no corner to round: an arc there would spike a full radius away.
        if (Vector3::Dot(d1, d2) > 0.999f || d1 == Vector3::zero || d2 == Vector3::zero) {
            // A dot product above 0.999 is a turn of less than about 2.6 degrees, close enough to
            // straight to keep the corner.
            out.push_back(P1);
            continue;
        }
        // This is the angle between the two legs, not the turn: straight on gives 180 degrees, a
        // hairpin nearly 0. Clamping keeps rounding from pushing the dot product outside the
        // domain of acos, which would give NaN.
        const float theta = std::acos(Mathf::Clamp(-Vector3::Dot(d1, d2), -1.0f, 1.0f));
        const float h = theta / 2.0f;
        // At a hairpin the tangent length and the distance to the centre grow without bound, so
        // the corner stays sharp.
        if (std::tan(h) < 0.001f) {
            out.push_back(P1);
            continue;
        }
        // Distance from the corner to where the arc starts and ends. A right angle with radius 8
        // gives 8 / tan 45° = 8 m. Two corners that share a leg take at most 45 % of it each, so
        // their fillets cannot overlap.
        const float t = std::min({radius / std::tan(h), 0.45f * L1, 0.45f * L2});
        // The bisector points into the bend, and the centre lies radius / sin(h) along it: about
        // 11.3 m for a right angle with radius 8.
        const Vector3 b = (d2 - d1).normalized();
        const Vector3 C = P1 + b * (radius / std::sin(h));
        const Vector3 T1 = P1 - d1 * t, T2 = P1 + d2 * t;

        float a1 = NormalizeAngle(std::atan2(T1.z - C.z, T1.x - C.x));
        float a2 = NormalizeAngle(std::atan2(T2.z - C.z, T2.x - C.x));
        // The sign of the cross product tells the side of the turn. A left turn must sweep with
        // growing angles, a right turn with falling ones; otherwise the arc would go the long way
        // round. Heading +x and turning to +z gives a1 = 3 pi/2 and a2 = 0, so a2 becomes 2 pi and
        // the sweep is a quarter turn.
        if (d1.x * d2.z - d1.z * d2.x > 0.0f) {
            if (a1 > a2) a2 += kTwoPi;
        } else if (a2 > a1) {
            a2 -= kTwoPi;
        }
        // Heights at the two ends of the arc, read off the straight legs, so the fillet joins both
        // without a step.
        const float y1 = P0.y + (P1.y - P0.y) * Mathf::Clamp01((L1 - t) / std::max(L1, 0.000001f));
        const float y2 = P1.y + (P2.y - P1.y) * Mathf::Clamp01(t / std::max(L2, 0.000001f));

        const Vector3 entry{T1.x, y1, T1.z};
        // An entry within 0.1 mm of the last point is dropped, since a stretch of no length has no
        // direction for a cross-section.
        if ((entry - out.back()).sqrMagnitude() > 0.00000001f) out.push_back(entry);
        for (int i = 1; i <= s; ++i) {
            // The arc keeps the full radius even where the 45 % limit shortened the tangents.
            float u = static_cast<float>(i) / static_cast<float>(s + 1);
            float a = a1 + (a2 - a1) * u;
            out.push_back({C.x + std::cos(a) * radius, y1 + (y2 - y1) * u, C.z + std::sin(a) * radius});
        }
        out.push_back({T2.x, y2, T2.z});
    }
    out.push_back(pts.back());
    return out;
}

// Gives p1 at t = 0 and p2 at t = 1, leaving with tangent m1 and arriving with m2. At t = 0.5 the
// points weigh a half each and the tangents 1/8 and -1/8.
Vector3 RoadTool::CubicHermite(Vector3 p1, Vector3 m1, Vector3 p2, Vector3 m2, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return p1 * (2 * t3 - 3 * t2 + 1) + m1 * (t3 - 2 * t2 + t) + p2 * (3 * t2 - 2 * t3) + m2 * (t3 - t2);
}

// The curve passes through each control point. A span yields its start but not its end, which the
// next span supplies, and the last point is added after the loop: 4 points at 5 steps give 16
// samples.
std::vector<Vector3> RoadTool::SampleCatmullRomSpline(const std::vector<Vector3>& pts, int sub, float tangentScale) {
    std::vector<Vector3> out;
    if (pts.empty()) return out;
    const int n = static_cast<int>(pts.size());
    const int steps = std::max(1, sub);
    for (int k = 0; k + 1 < n; ++k) {
        // At the ends the missing neighbour is replaced by the end point itself, so the tangent
        // there is half the end leg.
        const Vector3 p0 = pts[static_cast<std::size_t>(std::max(k - 1, 0))];
        const Vector3 p1 = pts[static_cast<std::size_t>(k)];
        const Vector3 p2 = pts[static_cast<std::size_t>(k + 1)];
        const Vector3 p3 = pts[static_cast<std::size_t>(std::min(k + 2, n - 1))];
        const Vector3 m1 = (p2 - p0) * 0.5f * tangentScale;
        const Vector3 m2 = (p3 - p1) * 0.5f * tangentScale;
        for (int i = 0; i < steps; ++i)
            out.push_back(CubicHermite(p1, m1, p2, m2, static_cast<float>(i) / static_cast<float>(steps)));
    }
    out.push_back(pts.back());
    return out;
}

// Works forward from the first point, which keeps its height. A correction carries on into the
// samples after it, so the end may settle at another height than its control point. With fewer
// than three points nothing is limited.
void RoadTool::ApplyInclineLimit(std::vector<Vector3>& pts, float maxAngle) {
    if (pts.size() < 3) return;
    const float slope = std::tan(maxAngle * Mathf::Deg2Rad);
    for (std::size_t k = 1; k < pts.size(); ++k) {
        const float run = Horizontal(pts[k - 1], pts[k]).length;
        // At 5 degrees a run of 20 m allows about 1.75 m up or down. Two samples straight above
        // each other have no run and are brought to the same height.
        const float rise = slope * run;
        const float diff = pts[k].y - pts[k - 1].y;
        if (std::abs(diff) > rise) pts[k].y = pts[k - 1].y + (diff > 0 ? rise : -rise);
    }
}

std::vector<Vector3> RoadTool::GetSampledPoints() const {
    std::vector<Vector3> pts;
    // Empty references are skipped, so a gap in the list joins its neighbours directly.
    for (const auto& cp : controlPoints)
        if (cp) pts.push_back(cp->position());
    std::vector<Vector3> samples = samplingMode == PathSampling::CatmullRom
                                       ? SampleCatmullRomSpline(pts, splineSubdivisions, catmullTangentScale)
                                       : SamplePolylineWithFillets(pts, cornerRadius, cornerSegments);
    ApplyInclineLimit(samples, maxIncline);
    return samples;
}

namespace {

/// The cross-section frame at each sample: forward d, right-hand side s, distance along.
struct Frame {
    Vector3 d, s;
    float dist;
};

std::vector<Frame> Frames(const std::vector<Vector3>& points) {
    std::vector<Frame> frames;
    double dist = 0;  // summed in double: a float sum stops growing on a long road
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) dist += (points[i] - points[i - 1]).magnitude();
        // Each sample looks ahead to the next; the last has none and reuses the stretch behind it.
        // A single point gets no direction, and its cross-section shrinks to nothing.
        Vector3 d = i + 1 < points.size() ? points[i + 1] - points[i] : (i > 0 ? points[i] - points[i - 1] : Vector3::zero);
        d = d.magnitude() < 0.00001f ? Vector3::zero : d.normalized();
        // Level and a metre long, to the right of d: a cross-section that took d's climb into its
        // side would bank every climb sideways by its own incline, and a truck on it drifts off
        // its heading towards the low side.
        Vector3 side{d.z, 0.0f, -d.x};
        // A vertical stretch has no level side, so it gets zero instead of a division by zero.
        side = side.magnitude() < 0.00001f ? Vector3::zero : side.normalized();
        frames.push_back({d, side, static_cast<float>(dist)});
    }
    return frames;
}

/// Cuts every stretch longer than kMaxPiece into even pieces. Contact queries against long,
/// thin triangles are imprecise: a wheel that crosses the diagonal of a quad 800 m long and 6 m
/// wide, or stands on a kilometre-long climb of two triangles, reads normals that tilt or even
/// point down, and the truck hops and turns aside.
constexpr float kMaxPiece = 20.0f;  // m

std::vector<Vector3> SplitLongStretches(const std::vector<Vector3>& points) {
    std::vector<Vector3> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            const Vector3 a = points[i - 1], b = points[i];
            // Rounded up: 50 m becomes 3 pieces of about 16.7 m, with two points added between the
            // originals, while exactly 20 m stays whole. Coincident points give 0 pieces and add
            // nothing.
            const int pieces = static_cast<int>(std::ceil((b - a).magnitude() / kMaxPiece));
            for (int k = 1; k < pieces; ++k) out.push_back(Vector3::Lerp(a, b, static_cast<float>(k) / static_cast<float>(pieces)));
        }
        out.push_back(points[i]);
    }
    return out;
}

/// The quads between consecutive cross-sections of four vertices (shoulders, terrain).
std::vector<int> QuadStrip4(int vertexCount) {
    std::vector<int> t;
    // Joins columns 0 to 1 and 2 to 3, leaving the band between 1 and 2 open for the road. The
    // triangles are wound to face up. A single cross-section yields none.
    for (int i = 0; i < vertexCount - 4; i += 4)
        t.insert(t.end(), {i, i + 4, i + 1, i + 1, i + 4, i + 5, i + 2, i + 6, i + 3, i + 3, i + 6, i + 7});
    return t;
}

// The order of the submeshes must match the order of the materials handed to AttachWorldMesh by
// the caller.
std::shared_ptr<Mesh> MakeMesh(std::string name, std::vector<Vector3> vertices, std::vector<Vector2> uv,
                               std::vector<std::vector<int>> subMeshes) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    mesh->SetVertices(std::move(vertices));
    mesh->SetUVs(std::move(uv));
    mesh->SetSubMeshCount(static_cast<int>(subMeshes.size()));
    for (std::size_t i = 0; i < subMeshes.size(); ++i) mesh->SetTriangles(std::move(subMeshes[i]), static_cast<int>(i));
    mesh->RecalculateNormals();
    mesh->RecalculateTangents();
    return mesh;
}

// The object sits at the folder's origin because vertices are stored relative to the folder's
// position. They land in the right place only while the folder is neither rotated nor scaled.
GameObject* MeshObject(Transform* folder, const std::string& name) {
    auto* go = GameObject::Create(name, folder);
    go->transform()->SetLocalPosition(Vector3::zero);
    return go;
}

}  // namespace

void RoadTool::GenerateRoad() {
    std::vector<Transform*> points;
    for (const auto& cp : controlPoints)
        if (cp) points.push_back(cp);
    // Leaves before anything is cleared, so an earlier mesh survives when too few points remain.
    if (points.size() < 2) return;

    Transform* node = GetOrCreateChild(transform(), "Node");
    Transform* meshFolder = GetOrCreateChild(transform(), "Mesh");
    ClearChildren(meshFolder);
    // The points are moved under "Node" with their world positions kept, which ClearMesh relies on
    // to find them.
    for (Transform* p : points)
        if (p->parent() != node) p->SetParent(node, true);

    // Cutting comes after the climb limit: points added on a straight line share its slope, so the
    // limit still holds.
    std::vector<Vector3> samples = SplitLongStretches(GetSampledPoints());
    double length = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) length += (samples[i] - samples[i - 1]).magnitude();
    roadLength = static_cast<float>(length);

    CreateRoadMesh(samples, meshFolder);
    if (generateTerrain) CreateTerrainMesh(samples, meshFolder);
    if (generateBackground) CreateBackgroundMesh(samples, meshFolder);
    if (generateMedian) CreateMedianMesh(samples, meshFolder);

    // The pivot moves to the first control point; nothing moves in the world.
    const Vector3 first = points.front()->position();
    // Children move by the shift and the parent moves back by the same amount: from x = 0 to a
    // first point at x = 100, children go -100 and the parent +100. A world shift added to local
    // positions cancels only without rotation or scale above them. The first position is read
    // beforehand, as the control points move with "Node".
    const Vector3 shift = transform()->position() - first;
    for (Transform* child : transform()->children()) child->SetLocalPosition(child->localPosition() + shift);
    transform()->SetPosition(first);
}

// Destroys what lies under the two folders, then empties the list so that it keeps no references
// to destroyed points. Folders are looked up, not created.
void RoadTool::ClearMesh() {
    if (Transform* meshFolder = transform()->Find("Mesh")) ClearChildren(meshFolder);
    if (Transform* node = transform()->Find("Node")) ClearChildren(node);
    controlPoints.clear();
}

void RoadTool::CreateRoadMesh(const std::vector<Vector3>& points, Transform* meshFolder) {
    const auto frames = Frames(points);
    // The mesh origin lies 10 m behind the first point, in line with the first stretch.
    const Vector3 O = points.size() > 1 ? points[0] - (points[1] - points[0]).normalized() * 10.0f : Vector3::zero;
    // With a drop factor of 1 the shoulder's outer edge falls by the whole raise, back to
    // centreline height, where the terrain begins.
    const float w = roadWidth, r = roadRaiseHeight * DirtDropFactor;
    std::vector<Vector3> shoulder, road;
    std::vector<Vector2> shoulderUV, roadUV;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector3 s = frames[i].s, c = points[i] + Vector3::up * roadRaiseHeight;
        const float v = frames[i].dist / uvScaleRoad.y;
        // Four columns from left to right. With the default sizes they lie at -7, -5, 5 and 7 m,
        // at heights 0, 0.25, 0.25 and 0.
        shoulder.insert(shoulder.end(), {c - s * (w / 2 + dirtWidth) - Vector3::up * r, c - s * (w / 2),
                                         c + s * (w / 2), c + s * (w / 2 + dirtWidth) - Vector3::up * r});
        shoulderUV.insert(shoulderUV.end(), {{0, v}, {dirtWidth / uvScaleDirt.x, v}, {0, v}, {dirtWidth / uvScaleDirt.x, v}});
        // The paved edges repeat the shoulder's inner vertices, because road and shoulder need
        // their own texture coordinates there.
        road.insert(road.end(), {c - s * (w / 2), c + s * (w / 2)});
        roadUV.insert(roadUV.end(), {{0, v}, {roadWidth / uvScaleRoad.x, v}});
    }
    std::vector<int> roadTris;
    const int roadCount = static_cast<int>(road.size());
    for (int i = 0; i < roadCount - 2; i += 2) roadTris.insert(roadTris.end(), {i, i + 2, i + 1, i + 1, i + 2, i + 3});
    // Road vertices follow the shoulder's in the joint list. With three cross-sections the
    // shoulder has 12, so the first road triangle 0, 2, 1 becomes 12, 14, 13.
    roadTris = OffsetTriangles(roadTris, static_cast<int>(shoulder.size()));
    std::vector<int> shoulderTris = QuadStrip4(static_cast<int>(shoulder.size()));

    std::vector<Vector3> vertices = shoulder;
    vertices.insert(vertices.end(), road.begin(), road.end());
    for (Vector3& p : vertices) p = p - O;
    std::vector<Vector2> uv = shoulderUV;
    uv.insert(uv.end(), roadUV.begin(), roadUV.end());
    auto mesh = MakeMesh("RoadWithDirt", std::move(vertices), std::move(uv), {shoulderTris, roadTris});

    meshFolder->SetPosition(O);
    GameObject* go = MeshObject(meshFolder, "RoadMesh");
    MeshRenderer* renderer = AttachWorldMesh(go, mesh, {dirtMaterial, roadMaterial});
    renderer->receiveShadows = true;
    renderer->shadowCastingMode = ShadowCastingMode::Off;
    go->SetTag("Road");
    if (int layer = LayerMask::NameToLayer("Road"); layer >= 0) go->SetLayer(layer);
}

void RoadTool::CreateTerrainMesh(const std::vector<Vector3>& points, Transform* meshFolder) {
    // Emptied first because the loop appends; leftovers would join the new edges to the old ones.
    terrainOuterLeft.clear();
    terrainOuterRight.clear();
    const auto frames = Frames(points);
    const Vector3 origin = meshFolder->position();
    const float w = roadWidth;
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector3 P = points[i], s = frames[i].s;
        // The right side is measured from the paved edge, so it ends a shoulder closer.
        const Vector3 L = P - s * (w / 2 + dirtWidth + terrainWidthLeft);
        const Vector3 R = P + s * (w / 2 + terrainWidthRight);
        // Kept in world coordinates, unlike the vertices, since the background strips subtract
        // their own pivot.
        terrainOuterLeft.push_back(L);
        terrainOuterRight.push_back(R);
        vertices.insert(vertices.end(), {L - origin, P - s * (w / 2 + dirtWidth) - origin,
                                         P + s * (w / 2 + dirtWidth) - origin, R - origin});
        const float v = frames[i].dist / uvScaleTerrain.y;
        uv.insert(uv.end(), {{0, v},
                             {terrainWidthLeft / uvScaleTerrain.x, v},
                             {terrainWidthRight / uvScaleTerrain.x, v},
                             {(terrainWidthLeft + terrainWidthRight) / uvScaleTerrain.x, v}});
    }
    // Counted beforehand: the vertices are moved away in the call below, and the order in which
    // arguments are evaluated is not fixed.
    const int count = static_cast<int>(vertices.size());
    auto mesh = MakeMesh("TerrainSides", std::move(vertices), std::move(uv), {QuadStrip4(count)});
    GameObject* go = MeshObject(meshFolder, "TerrainMesh");
    MeshRenderer* renderer = AttachWorldMesh(go, mesh, {terrainMaterial});
    renderer->receiveShadows = true;
    renderer->shadowCastingMode = ShadowCastingMode::Off;
    if (int layer = LayerMask::NameToLayer("Terrain"); layer >= 0) go->SetLayer(layer);
}

void RoadTool::CreateBackgroundMesh(const std::vector<Vector3>& points, Transform* meshFolder) {
    for (const char* name : {"BackgroundLeft", "BackgroundRight"})
        if (Transform* old = meshFolder->Find(name)) Object::DestroyImmediate(old->gameObject());
    // The same formula as in CreateRoadMesh, so placing the folder again leaves the meshes already
    // in it where they are.
    const Vector3 O = points.size() > 1 ? points[0] - (points[1] - points[0]).normalized() * 10.0f : Vector3::zero;
    meshFolder->SetPosition(O);
    CreateBackgroundStrip(points, meshFolder, O, true);
    CreateBackgroundStrip(points, meshFolder, O, false);
}

// Raises an upright wall on one outer edge. With the defaults it reaches from 5 m below the edge
// to 15 m above it.
void RoadTool::CreateBackgroundStrip(const std::vector<Vector3>& points, Transform* meshFolder, Vector3 pivot,
                                     bool isLeft) {
    (void)points;  // the strips stand on the terrain's outer edges
    const std::vector<Vector3>& outer = isLeft ? terrainOuterLeft : terrainOuterRight;
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    float dist = 0;
    for (std::size_t i = 0; i < outer.size(); ++i) {
        // Measured along the edge itself, not the centreline, so the texture keeps its scale on
        // the inside and outside of bends.
        if (i > 0) dist += (outer[i] - outer[i - 1]).magnitude();
        const Vector3 Q = outer[i];
        vertices.push_back(Q + Vector3::up * backgroundVerticalOffset - pivot);
        vertices.push_back(Q + Vector3::up * (backgroundVerticalOffset + backgroundHeight) - pivot);
        // The texture runs along the wall, so the y scale divides the length and the x scale sets
        // the repeats over the height.
        uv.push_back({dist / uvScaleBackground.y, 0});
        uv.push_back({dist / uvScaleBackground.y, uvScaleBackground.x});
    }
    std::vector<int> tris;
    const int count = static_cast<int>(vertices.size());
    for (int i = 0; i < count - 2; i += 2) {
        // Both strips face the road.
        if (isLeft) tris.insert(tris.end(), {i, i + 1, i + 2, i + 1, i + 3, i + 2});
        else tris.insert(tris.end(), {i, i + 2, i + 1, i + 1, i + 2, i + 3});
    }
    auto mesh = MakeMesh(isLeft ? "BackgroundLeftMesh" : "BackgroundRightMesh", std::move(vertices), std::move(uv),
                         {tris});
    GameObject* go = MeshObject(meshFolder, isLeft ? "BackgroundLeft" : "BackgroundRight");
    AttachWorldMesh(go, mesh, {backgroundMaterial});
}

void RoadTool::CreateMedianMesh(const std::vector<Vector3>& points, Transform* meshFolder) {
    // Puts the inner face of each side strip flush with the paved edge: 5 + 0.25 = 5.25 m from the
    // centre with the defaults.
    const float side = roadWidth / 2 + medianWidth / 2;
    BuildMedian(points, meshFolder, 0.0f, "MedianCenter");
    BuildMedian(points, meshFolder, -side, "MedianLeft");
    BuildMedian(points, meshFolder, side, "MedianRight");
}

// Sweeps a box of six vertices per sample, standing on the raised road surface. A negative offset
// lies to the left.
void RoadTool::BuildMedian(const std::vector<Vector3>& points, Transform* meshFolder, float lateralOffset,
                           const std::string& name) {
    const auto frames = Frames(points);
    const Vector3 origin = meshFolder->position();
    const float m = medianWidth / 2, H = medianHeight;
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector3 s = frames[i].s;
        const Vector3 B = points[i] + Vector3::up * roadRaiseHeight + s * lateralOffset - origin;
        const Vector3 up = Vector3::up * H;
        // The top corners come twice: once for the sides, once for the top face.
        vertices.insert(vertices.end(), {B - s * m, B - s * m + up, B + s * m, B + s * m + up, B - s * m + up,
                                         B + s * m + up});
        const float u0 = frames[i].dist / uvScaleMedian.x, u1 = u0 + medianWidth / uvScaleMedian.x;
        uv.insert(uv.end(), {{u0, 0}, {u0, H / uvScaleMedian.y}, {u1, 0}, {u1, H / uvScaleMedian.y}, {u0, 0},
                             {u0, medianWidth / uvScaleMedian.y}});
    }
    std::vector<int> sides, top;
    const int count = static_cast<int>(vertices.size());
    for (int i = 0; i < count - 6; i += 6) {
        // The left and right walls face outwards. The box has no underside and no end caps.
        sides.insert(sides.end(), {i, i + 6, i + 1, i + 1, i + 6, i + 7, i + 2, i + 3, i + 8, i + 3, i + 9, i + 8});
        top.insert(top.end(), {i + 4, i + 10, i + 5, i + 5, i + 10, i + 11});
    }
    auto mesh = MakeMesh(name, std::move(vertices), std::move(uv), {sides, top});
    GameObject* go = MeshObject(meshFolder, name);
    AttachWorldMesh(go, mesh, {medianMaterial, medianMaterial});
}

void RoadTool::Inspect(Inspector& inspector) {
    // The mode is an enum and is passed as a number by hand; the other fields come from the list.
    inspector.Field("samplingMode", static_cast<int>(samplingMode));
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
