/*
 * Builds the scenery as a few large meshes instead of one object per piece. LayOutScenery turns
 * the map into a list of items; each is added as triangles to the Area its position falls in,
 * sorted by material into Parts, with simple boxes going to the area's CollisionShell. When all
 * items are in, BuildScenery bakes one mesh per used material and one collider per area, then adds
 * the hills as a mesh of their own. The Add functions only append, so they must all run before the
 * baking, which moves the lists out.
 */
#include "content/world/SceneryBuilder.h"

#include "platform/physics.h"
#include "platform/rendering.h"
#include "tools/world/SceneryLayout.h"

#include <array>
#include <cmath>
#include <map>

namespace kv {

namespace {

constexpr float kAreaSize = 500.0f;  ///< m on a side of the areas whose pieces bake together
constexpr float kBay = 3.0f;         ///< m of facade per window
constexpr float kFloor = 3.2f;       ///< m

/// The materials every area shares, in sub-mesh order.
enum Slot { Facade, Roof, Plain, Bark, Leaves, Signs, Glass, kSlots };

// A null texture, or one the resources do not hold, leaves the material with its colour alone.
std::shared_ptr<Material> Look(const char* name, const char* texture, Color color = Color::white) {
    auto m = std::make_shared<Material>(ShaderKind::Standard, name);
    m->SetColor(color);
    if (texture)
        if (auto picture = Resources::Load<Texture2D>(std::string("Scenery/") + texture))
            m->SetMainTexture(std::const_pointer_cast<Texture2D>(picture));
    return m;
}

// The list must keep the order of Slot: BuildScenery uses one index for both a Part and its
// material, so a swap here would paint walls as leaves.
std::array<std::shared_ptr<Material>, kSlots> Materials() {
    return {Look("SceneryFacade", "Facade"), Look("SceneryRoof", "Roof"),   Look("SceneryPlain", nullptr),
            Look("SceneryBark", "Bark"),     Look("SceneryLeaves", "Leaves"), Look("ScenerySigns", "Signs"),
            Look("SceneryGlass", nullptr, {0.16f, 0.20f, 0.26f, 1})};
}

/// Triangles of one material: positions, flat normals, uvs and colours.
struct Part {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<Color> c;
    std::vector<int> tris;

    /// A triangle seen from the side its normal points to: the winding follows the normal.
    void Tri(Vector3 a, Vector3 b, Vector3 d, Vector2 ua, Vector2 ub, Vector2 ud, Color color, Vector3 outward) {
        // Only the side `outward` points to matters, not its length. For a (0,0,0), b (1,0,0), d
        // (0,0,1) the cross product points down; with outward up, b and d change places and the
        // normal is turned up. The uvs swap with their corners, or the picture would be twisted.
        Vector3 normal = Vector3::Cross(b - a, d - a);
        if (Vector3::Dot(normal, outward) < 0) {
            std::swap(b, d);
            std::swap(ub, ud);
            normal = normal * -1.0f;
        }
        normal = normal.normalized();
        // Every triangle brings three vertices of its own, so neighbours never share a normal and
        // the faces look flat.
        const int base = static_cast<int>(v.size());
        v.insert(v.end(), {a, b, d});
        n.insert(n.end(), 3, normal);
        uv.insert(uv.end(), {ua, ub, ud});
        c.insert(c.end(), 3, color);
        tris.insert(tris.end(), {base, base + 1, base + 2});
    }
    /// A quad p0 p1 p2 p3 going round its edge, uvs in the same order.
    void Quad(const std::array<Vector3, 4>& p, const std::array<Vector2, 4>& u, Color color, Vector3 outward) {
        // Both halves share the diagonal p0 to p2, so corners not given in order round the edge
        // would fold the quad over itself.
        Tri(p[0], p[1], p[2], u[0], u[1], u[2], color, outward);
        Tri(p[0], p[2], p[3], u[0], u[2], u[3], color, outward);
    }
};

/// What a truck bumps into: boxes as bare triangles for the area's collider.
struct CollisionShell {
    std::vector<Vector3> v;
    std::vector<int> tris;
};

/// A piece's frame on the ground: its position and the directions of its x and z.
struct Frame {
    Vector3 origin, x, z;
    // Yaw turns clockwise seen from above, in degrees: 90 makes local x point to world -z and
    // local z to world +x.
    Frame(Vector3 position, float yaw) : origin(position) {
        const float r = yaw * Mathf::Deg2Rad;
        x = {std::cos(r), 0, -std::sin(r)};
        z = {std::sin(r), 0, std::cos(r)};
    }
    // Takes local x, height and local z to the world. The frame only turns about y, so heights
    // stay as they are.
    Vector3 operator()(float a, float y, float b) const { return origin + x * a + Vector3::up * y + z * b; }
};

/// The four sides and the top of a box in a frame; `wallUv` maps metres along and up to uv
/// (`wholeBays`: each wall shows a whole number of repeats across).
void Box(Part& part, const Frame& f, Vector3 centre, Vector3 size, Color color, Vector2 wallUv = {1, 1},
         bool top = true, bool rotateUv = false, bool wholeBays = false) {
    const Vector3 h = size * 0.5f;
    const float x0 = centre.x - h.x, x1 = centre.x + h.x, z0 = centre.z - h.z, z1 = centre.z + h.z;
    const float y0 = centre.y - h.y, y1 = centre.y + h.y;
    // A ground plan of the box: these Vector2 hold x and z, so `.y` below is a z. They go round
    // the edge, and each wall runs from one corner to the next.
    const std::array<Vector2, 4> corners = {Vector2{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    const Vector3 mid = f(centre.x, centre.y, centre.z);
    for (int k = 0; k < 4; ++k) {
        const Vector2 a = corners[static_cast<std::size_t>(k)], b = corners[static_cast<std::size_t>((k + 1) % 4)];
        const float run = (b - a).magnitude();
        const Vector3 pa = f(a.x, y0, a.y), pb = f(b.x, y0, b.y);
        // From the box's middle to the middle of the wall's foot, taken at the same height, so the
        // direction is level.
        const Vector3 outward = (pa + pb) * 0.5f - Vector3{mid.x, pa.y, mid.z};
        // With whole bays a 10 m wall at 3 m per bay shows round(3.33) = 3 repeats, slightly
        // stretched, so no window is cut at a corner. A 1 m wall still gets one.
        const float u1 = wholeBays ? std::max(1.0f, std::round(run / wallUv.x)) : run / wallUv.x;
        // v is measured from the frame's ground, not from the box's foot, so floors line up with
        // the ground: a foot at -0.5 with 3.2 m floors starts at about -0.16.
        const float v0 = y0 / wallUv.y, v1 = y1 / wallUv.y;
        std::array<Vector2, 4> uv = {Vector2{0, v0}, {u1, v0}, {u1, v1}, {0, v1}};
        // Swaps the two directions, laying the texture on its side: its u now runs up the wall.
        if (rotateUv) uv = {Vector2{v0, 0}, {v0, u1}, {v1, u1}, {v1, 0}};
        part.Quad({pa, pb, f(b.x, y1, b.y), f(a.x, y1, a.y)}, uv, color, outward);
    }
    // The top shows the texture once across whatever its size. No underside is made.
    if (top)
        part.Quad({f(x0, y1, z0), f(x1, y1, z0), f(x1, y1, z1), f(x0, y1, z1)}, {Vector2{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                  color, Vector3::up);
}

/// A box in a frame, for the collider: eight corners, twelve triangles (the collider is two-sided).
void SolidBox(CollisionShell& solid, const Frame& f, Vector3 centre, Vector3 size) {
    const Vector3 h = size * 0.5f;
    const int base = static_cast<int>(solid.v.size());
    // The bits of i choose the corner: 1 for +x, 2 for +y, 4 for +z, so corner 5 is right, low and
    // far. The face table relies on this numbering.
    for (int i = 0; i < 8; ++i)
        solid.v.push_back(f(centre.x + (i & 1 ? h.x : -h.x), centre.y + (i & 2 ? h.y : -h.y), centre.z + (i & 4 ? h.z : -h.z)));
    static constexpr int kFaces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    // The table counts from 0 for each box, while the shell holds many; base moves the indices to
    // this box's corners.
    for (int k : kFaces) solid.tris.push_back(base + k);
}

/// A ring of `sides` around the y axis, from radius r0 at y0 to r1 at y1 (r1 = 0: a cone).
void Ring(Part& part, Vector3 base, int sides, float r0, float y0, float r1, float y1, Color color, float twist = 0) {
    for (int i = 0; i < sides; ++i) {
        const float a0 = twist + 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = twist + 2 * Mathf::PI * static_cast<float>(i + 1) / static_cast<float>(sides);
        const Vector3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
        const float u0 = static_cast<float>(i) / static_cast<float>(sides), u1 = static_cast<float>(i + 1) / static_cast<float>(sides);
        // The tilt follows the slope: narrowing upwards from 0.5 to 0 over 0.42 m adds about 1.2
        // up. When y1 lies below y0, as in the conifers' undersides, the height is held at 0.01
        // and the large negative tilt turns the faces down.
        const Vector3 outward = (d0 + d1) * 0.5f + Vector3::up * ((r0 - r1) / std::max(y1 - y0, 0.01f));
        const Vector3 p0 = base + d0 * r0 + Vector3::up * y0, p1 = base + d1 * r0 + Vector3::up * y0;
        const Vector3 q0 = base + d0 * r1 + Vector3::up * y1, q1 = base + d1 * r1 + Vector3::up * y1;
        // Where an end shrinks to a point one triangle per side is enough. A quad there would have
        // a half with no area, and so no normal.
        if (r1 <= 0.001f) part.Tri(p0, p1, q0, {u0, 0}, {u1, 0}, {u0, 1}, color, outward);
        else if (r0 <= 0.001f) part.Tri(p0, q1, q0, {u0, 0}, {u1, 1}, {u0, 1}, color, outward);
        else part.Quad({p0, p1, q1, q0}, {Vector2{u0, y0}, {u1, y0}, {u1, y1}, {u0, y1}}, color, outward);
    }
}

/// A rough ball of leaves: rings from the bottom point to the top point.
void Crown(Part& part, Vector3 centre, float radius, float height, Color color, float twist) {
    // Heights as parts of half the height, and radii as parts of the full radius. Both tables end
    // in radius 0 so the crown closes. Its four bands of six sides make 6 + 12 + 12 + 6 = 36
    // triangles.
    static constexpr std::array<float, 5> kUp = {-1.0f, -0.5f, 0.2f, 0.75f, 1.0f};
    static constexpr std::array<float, 5> kOut = {0.0f, 0.9f, 1.0f, 0.6f, 0.0f};
    for (std::size_t k = 0; k + 1 < kUp.size(); ++k)
        Ring(part, centre, 6, radius * kOut[k], kUp[k] * height / 2, radius * kOut[k + 1], kUp[k + 1] * height / 2, color, twist);
}

// Despite the name, this takes a remainder, not a number of bits: it returns 0 to count - 1, so
// 1000 with shift 0 and count 360 gives 280. The count must not be 0.
float Bits(uint32_t look, int shift, int count) { return static_cast<float>((look >> shift) % static_cast<uint32_t>(count)); }
template <std::size_t N>
Color Pick(const std::array<Color, N>& palette, uint32_t look, int shift) {
    // Same look, same colour. Buildings read walls at shift 0 and roofs at shift 4: eight walls
    // use the lowest three bits and four roofs use bits 4 and 5, so the choices do not depend on
    // each other.
    return palette[(look >> shift) % N];
}

const std::array<Color, 8> kTownWalls = {Color{0.96f, 0.90f, 0.76f, 1}, {0.93f, 0.78f, 0.66f, 1}, {0.80f, 0.86f, 0.92f, 1},
                                         {0.95f, 0.95f, 0.93f, 1},      {0.82f, 0.90f, 0.78f, 1}, {0.90f, 0.72f, 0.60f, 1},
                                         {0.85f, 0.82f, 0.78f, 1},      {0.98f, 0.86f, 0.55f, 1}};
const std::array<Color, 4> kTownRoofs = {Color{0.70f, 0.30f, 0.20f, 1}, {0.35f, 0.35f, 0.38f, 1}, {0.50f, 0.32f, 0.22f, 1},
                                         {0.55f, 0.18f, 0.15f, 1}};
const std::array<Color, 4> kHallWalls = {Color{0.78f, 0.80f, 0.82f, 1}, {0.60f, 0.68f, 0.76f, 1}, {0.72f, 0.78f, 0.68f, 1},
                                         {0.86f, 0.84f, 0.78f, 1}};
const std::array<Color, 6> kCarPaint = {Color{0.80f, 0.10f, 0.10f, 1}, {0.15f, 0.30f, 0.70f, 1}, {0.92f, 0.92f, 0.92f, 1},
                                        {0.20f, 0.20f, 0.22f, 1},      {0.85f, 0.70f, 0.15f, 1}, {0.40f, 0.55f, 0.35f, 1}};

/// A building's body, windows, roof and door, and its solid box.
void AddBuilding(std::array<Part, kSlots>& parts, CollisionShell& solid, const SceneryItem& b) {
    const Frame f(b.position, b.yaw);
    const float w = b.size.x, h = b.size.y, d = b.size.z;
    const Color wall = b.industrial ? Pick(kHallWalls, b.look, 0) : Pick(kTownWalls, b.look, 0);
    const Color roof = b.industrial ? Color{0.55f, 0.57f, 0.60f, 1} : Pick(kTownRoofs, b.look, 4);
    // Sunk half a metre, so a slope never shows a gap under it.
    const Vector3 body{0, (h - 0.5f) / 2, 0}, bodySize{w, h + 0.5f, d};
    // Both leave out the top, as the roof comes below. The body reaches from -0.5 to h: for h 6 it
    // is 6.5 m high and centred at 2.75. Halls take the roof texture laid on its side for their
    // walls.
    if (b.industrial) Box(parts[Roof], f, body, bodySize, wall, {1.0f, 1.0f}, false, true);
    else Box(parts[Facade], f, body, bodySize, wall, {kBay, kFloor}, false, false, true);
    // A door on the row's side of the building, facing the street whichever side it is.
    const float front = -d / 2 - 0.05f;
    // A hall's door is 5 m wide, but never more than half the wall: a hall 8 m wide gets 4 m.
    const float doorW = b.industrial ? std::min(5.0f, w * 0.5f) : 1.4f, doorH = b.industrial ? 4.5f : 2.3f;
    for (float side : {-1.0f, 1.0f}) {
        // `front` is negative, so this gives both faces: for d 10 the doors lie at z -5.05 and
        // 5.05. The 5 cm keep them from flickering in the plane of the wall.
        const float z = side * -front;
        parts[Plain].Quad({f(-doorW / 2, 0, z), f(doorW / 2, 0, z), f(doorW / 2, doorH, z), f(-doorW / 2, doorH, z)},
                          {Vector2{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0.25f, 0.20f, 0.17f, 1}, f.z * side);
    }
    float top = h;
    if (b.variant == 1) {
        // A pitched roof: the ridge along the row, gables at the ends.
        const float pitch = std::min(w, d) * (b.industrial ? 0.15f : 0.35f), o = 0.35f;
        // The roof reaches 0.35 m past the walls on all sides.
        const float x0 = -w / 2 - o, x1 = w / 2 + o, z0 = -d / 2 - o, z1 = d / 2 + o;
        // Length of the slope from eave to ridge, so the texture is not stretched by the pitch.
        // For d 10 and pitch 3.5 it is about 6.4 m, or 3.2 repeats at 2 m each.
        const float slope = std::hypot(d / 2 + o, pitch);
        for (float side : {-1.0f, 1.0f}) {
            const float ze = side < 0 ? z0 : z1;
            parts[Roof].Quad({f(x0, h - 0.15f, ze), f(x1, h - 0.15f, ze), f(x1, h + pitch, 0), f(x0, h + pitch, 0)},
                             {Vector2{0, 0}, {(x1 - x0) / 3, 0}, {(x1 - x0) / 3, slope / 2}, {0, slope / 2}}, roof,
                             f.z * side + Vector3::up);
            const float xe = side < 0 ? -w / 2 : w / 2;
            // The gable's point stops 5 cm under the ridge so that it does not poke through the
            // roof.
            parts[Plain].Tri(f(xe, h, -d / 2), f(xe, h, d / 2), f(xe, h + pitch - 0.05f, 0), {0, 0},
                             {1, 0}, {0.5f, 1}, wall * 0.92f, f.x * side);
        }
        top = h + pitch;
    } else {
        // A flat roof inside a low parapet.
        parts[Plain].Quad({f(-w / 2, h, -d / 2), f(w / 2, h, -d / 2), f(w / 2, h, d / 2), f(-w / 2, h, d / 2)},
                          {Vector2{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0.45f, 0.45f, 0.47f, 1}, Vector3::up);
        Box(parts[Plain], f, {0, h + 0.25f, 0}, {w + 0.3f, 0.5f, d + 0.3f}, wall * 0.85f);
        top = h + 0.5f;
    }
    // One upright box over the whole footprint up to the ridge or the parapet's top; the slopes of
    // a pitched roof are not followed.
    SolidBox(solid, f, {0, top / 2, 0}, {w, top, d});
}

/// Appends a shape made once (at unit size, white) turned about y, scaled and tinted.
void Append(Part& to, const Part& shape, Vector3 at, float turn, Vector3 scale, Color tint) {
    const float c = std::cos(turn), s = std::sin(turn);
    const std::size_t base = to.v.size(), count = shape.v.size();
    // Sized once and written in place: this runs for every vertex of every plant.
    to.v.resize(base + count);
    to.n.resize(base + count);
    // Taken after both resizes, since a resize may move the storage. For the same reason `to` and
    // `shape` must be different Parts.
    Vector3* v = to.v.data() + base;
    Vector3* n = to.n.data() + base;
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3 p = Vector3::Scale(shape.v[i], scale);
        v[i] = {at.x + c * p.x + s * p.z, at.y + p.y, at.z - s * p.x + c * p.z};
        // Normals are divided by the scale, not multiplied, to stay at right angles to a stretched
        // surface: a normal along (1, 1, 0) scaled by (1, 4, 1) becomes (1, 0.25, 0), facing more
        // sideways as the slope gets steeper. No scale may be 0.
        const Vector3 m{shape.n[i].x / scale.x, shape.n[i].y / scale.y, shape.n[i].z / scale.z};
        n[i] = Vector3{c * m.x + s * m.z, m.y, -s * m.x + c * m.z}.normalized();
    }
    to.uv.insert(to.uv.end(), shape.uv.begin(), shape.uv.end());
    to.c.insert(to.c.end(), count, tint);
    // Only the indices just added are shifted; those of earlier pieces already point to the right
    // place.
    const std::size_t first = to.tris.size();
    to.tris.insert(to.tris.end(), shape.tris.begin(), shape.tris.end());
    for (std::size_t i = first; i < to.tris.size(); ++i) to.tris[i] += static_cast<int>(base);
}

/// The plants at unit size, made once per build: each piece is a copy scaled to its size.
struct Plants {
    Part trunk, crown, coniferTrunk, needles;
    // Heights here are parts of the tree's height. The trunk starts at -0.05, so a 10 m tree
    // reaches half a metre into the ground and shows no gap on a slope.
    Plants() {
        // A trunk one unit tall (scaled to the tree's height), a crown one unit across and tall.
        Ring(trunk, Vector3::zero, 5, 1.0f, -0.05f, 0.75f, 0.55f, Color::white);
        Crown(crown, Vector3::zero, 0.5f, 1.0f, Color::white, 0.0f);
        Ring(coniferTrunk, Vector3::zero, 5, 1.0f, -0.05f, 0.7f, 0.35f, Color::white);
        // Three cones, each 0.42 high and starting 0.24 above the last, so they overlap: 0.2 to
        // 0.62, 0.44 to 0.86, 0.68 to 1.1. The tip therefore stands a tenth above the nominal
        // height.
        for (int tier = 0; tier < 3; ++tier) {
            const float y0 = 0.2f + 0.24f * static_cast<float>(tier), y1 = y0 + 0.42f;
            const float radius = 0.5f * (1.0f - 0.25f * static_cast<float>(tier)), twist = static_cast<float>(tier) * 0.4f;
            Ring(needles, Vector3::zero, 6, radius, y0, 0.0f, y1, Color::white, twist);
            // The underside of the tier: a shallow cone from its middle down to the rim, without
            // which one could look into the tier from below.
            Ring(needles, Vector3::zero, 6, 0.0f, y0 + 0.08f, radius, y0, Color{0.8f, 0.8f, 0.8f, 1}, twist);
        }
    }
};

void AddTree(std::array<Part, kSlots>& parts, CollisionShell& solid, const Plants& plants, const SceneryItem& t) {
    const Vector3 p = t.position;
    const float h = t.size.y, d = t.size.x, turn = Bits(t.look, 0, 360) * Mathf::Deg2Rad;
    // Brightness from 0.8 to just under 1.2, read from another part of `look` than the turn.
    const float shade = 0.8f + 0.4f * Bits(t.look, 9, 100) / 100.0f;
    if (t.kind == SceneryKind::Bush) {
        // The unit crown is centred on its origin, so lifting it by half the height rests it on
        // the ground.
        Append(parts[Leaves], plants.crown, p + Vector3::up * (h / 2), turn, {d, h, d},
               Color{0.75f * shade, 0.85f * shade, 0.7f * shade, 1});
        SolidBox(solid, Frame(p, 0), {0, h / 2, 0}, {d * 0.7f, h, d * 0.7f});
        return;
    }
    // A radius, growing with the crown: 0.28 m at the foot for a crown 4 m across.
    const float trunk = 0.18f + d * 0.025f;
    if (t.kind == SceneryKind::Conifer) {
        Append(parts[Bark], plants.coniferTrunk, p, turn, {trunk, h, trunk}, Color::white);
        Append(parts[Leaves], plants.needles, p, turn, {d, h, d}, Color{0.45f * shade, 0.62f * shade, 0.45f * shade, 1});
    } else {
        // The trunk ends at 0.55 of the height, while the crown spans 0.27 to 0.97, so its open
        // top is hidden among the leaves.
        Append(parts[Bark], plants.trunk, p, turn, {trunk, h, trunk}, Color::white);
        Append(parts[Leaves], plants.crown, p + Vector3::up * (h * 0.62f), turn, {d, h * 0.7f, d},
               Color{0.85f * shade, shade, 0.8f * shade, 1});
    }
    // Only a column round the trunk is solid, up to 0.6 of the height: for a radius of 0.28 it is
    // 0.7 m wide. Branches wider than that stop nothing.
    SolidBox(solid, Frame(p, 0), {0, h * 0.3f, 0}, {trunk * 2.5f, h * 0.6f, trunk * 2.5f});
}

/// The uv of a sign cell's point (u, v 0..1 across the cell): four cells across, three up.
Vector2 SignUv(int cell, float u, float v) {
    // Cell 6 is column 2, row 1, so its middle has u 2.5 / 4 = 0.625 and v 1.5 / 3 = 0.5. The row
    // needs the whole-number division.
    return {(static_cast<float>(cell % 4) + u) / 4.0f, (static_cast<float>(cell / 4) + v) / 3.0f};
}

void AddSign(std::array<Part, kSlots>& parts, CollisionShell& solid, const SceneryItem& s) {
    const Frame f(s.position, s.yaw);
    const Color grey{0.6f, 0.6f, 0.62f, 1};
    Box(parts[Plain], f, {0, 1.25f, 0}, {0.08f, 2.5f, 0.08f}, grey);
    SolidBox(solid, f, {0, 1.3f, 0}, {0.15f, 2.6f, 0.15f});
    const auto kind = static_cast<SignKind>(s.variant);
    const bool direction = kind == SignKind::DirectionLeft || kind == SignKind::DirectionRight;
    // The starting values describe the stop sign: eight corners turned by half a side so that an
    // edge lies on top. The cases below change what differs.
    int cell = 0, corners = 8;
    float turn = Mathf::PI / 8, halfW = 0.38f, halfH = 0.38f;
    switch (kind) {
        case SignKind::Stop: break;
        case SignKind::GiveWay: cell = 1, corners = 3, turn = -Mathf::PI / 2, halfW = halfH = 0.45f; break;
        // Limits 30, 40, 50 and 60 use cells 4 to 7, and any other limit uses cell 8. Sixteen
        // corners pass for a circle.
        case SignKind::Speed: cell = 4 + (s.limit == 30 ? 0 : s.limit == 40 ? 1 : s.limit == 50 ? 2 : s.limit == 60 ? 3 : 4), corners = 16; break;
        default: cell = 2, corners = 4, turn = Mathf::PI / 4, halfW = 0.7f, halfH = 0.3f; break;
    }
    // The plate's front at 0.06 stands clear of the post, whose own front is at 0.04.
    const float y = direction ? 2.3f : 2.2f, z = 0.06f;
    // The outline in the plate's plane, with the point of the cell's picture it shows.
    std::vector<Vector2> outline;
    for (int i = 0; i < corners; ++i) {
        const float a = turn + 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(corners);
        Vector2 p{std::cos(a), std::sin(a)};
        // Four corners at 45 degrees lie at 0.71; moved out to 1 they make a rectangle that fills
        // halfW by halfH.
        if (corners == 4) p = {p.x > 0 ? 1.0f : -1.0f, p.y > 0 ? 1.0f : -1.0f};
        outline.push_back(p);
    }
    // Left and right share one picture: for left, u is mirrored, so the plate's right edge shows
    // the cell's left one.
    const float flip = kind == SignKind::DirectionLeft ? -1.0f : 1.0f;
    for (int i = 0; i < corners; ++i) {
        const Vector2 a = outline[static_cast<std::size_t>(i)], b = outline[static_cast<std::size_t>((i + 1) % corners)];
        auto at = [&](Vector2 p, float depth) { return f(p.x * halfW, y + p.y * halfH, depth); };
        auto uv = [&](Vector2 p) {
            // A triangle pointing down has y from -1 to 0.5, so (y + 1) / 1.5 runs from 0 to 1 and
            // v from 0.06 to 0.94. Its x of 0.87 either way gives u from about 0.02 to 0.98, just
            // inside the cell.
            const float u = corners == 3 ? 0.5f + p.x * 0.55f : 0.5f + flip * p.x * 0.5f;
            const float v = corners == 3 ? 0.06f + (p.y + 1.0f) / 1.5f * 0.88f : 0.5f + p.y * 0.5f;
            return SignUv(cell, u, v);
        };
        const Vector2 centre{0, 0};
        // A fan round the centre, which works because the outlines bulge outwards everywhere.
        parts[Signs].Tri(at(centre, z), at(a, z), at(b, z), uv(centre), uv(a), uv(b), Color::white, f.z);
        // All three corners take the same point of cell 3, so the back has a single flat colour.
        const Vector2 back = SignUv(3, 0.5f, 0.5f);
        parts[Signs].Tri(at(centre, z - 0.02f), at(a, z - 0.02f), at(b, z - 0.02f), back, back, back, Color::white, f.z * -1.0f);
    }
}

void AddCar(std::array<Part, kSlots>& parts, CollisionShell& solid, const SceneryItem& c) {
    const Frame f(c.position, c.yaw);
    const Color paint = Pick(kCarPaint, c.look, 0), tyre{0.08f, 0.08f, 0.08f, 1};
    const float w = c.size.x, l = c.size.z;
    const bool van = c.variant == 2;
    // The body spans y 0.37 to 1.07 and the cabin stands on it, which is where the 1.07 below
    // comes from.
    Box(parts[Plain], f, {0, 0.72f, 0}, {w, 0.7f, l}, paint);
    const float cabinL = van ? l * 0.8f : l * 0.5f, cabinH = van ? 0.95f : 0.55f;
    const float cabinZ = van ? -l * 0.08f : (c.variant == 1 ? -l * 0.05f : -l * 0.1f);
    Box(parts[Glass], f, {0, 1.07f + cabinH / 2, cabinZ}, {w * 0.92f, cabinH, cabinL}, Color::white);
    Box(parts[Plain], f, {0, 1.09f + cabinH, cabinZ}, {w * 0.9f, 0.05f, cabinL * 0.95f}, paint);
    // Wheels are boxes 0.64 m high centred at 0.32, so they just touch the ground.
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            Box(parts[Plain], f, {sx * (w / 2 - 0.1f), 0.32f, sz * (l / 2 - 0.75f)}, {0.24f, 0.64f, 0.64f}, tyre);
    // One box from the ground to the roof over the full length: 1.65 m high for a car and 2.05 m
    // for a van, including the space over the bonnet.
    SolidBox(solid, f, {0, (1.1f + cabinH) / 2, 0}, {w, 1.1f + cabinH, l});
}

/// The hills: one mesh and one collider for all of them, greener low and drier high.
void BuildHills(const SceneryLayout& layout, Transform* parent, const std::shared_ptr<Material>& plain) {
    std::vector<Vector3> v;
    std::vector<Color> c;
    std::vector<Vector2> uv;
    std::vector<int> tris;
    for (const HillStrip& s : layout.hills) {
        const int base = static_cast<int>(v.size());
        for (int i = 0; i < s.rows; ++i)
            for (int k = 0; k < s.columns; ++k) {
                // Points are stored row by row, and column 0 is the foot of its row. Colour goes
                // by the rise above that foot, not by height in the world: 35 m is halfway to the
                // dry tone, and 70 m or more is fully dry.
                const Vector3 p = s.points[static_cast<std::size_t>(i * s.columns + k)];
                const Vector3 foot = s.points[static_cast<std::size_t>(i * s.columns)];
                const float rise = Mathf::Clamp01((p.y - foot.y) / 70.0f);
                v.push_back(p);
                c.push_back(Color::Lerp({0.36f, 0.55f, 0.27f, 1}, {0.55f, 0.56f, 0.36f, 1}, rise));
                uv.push_back({static_cast<float>(k), static_cast<float>(i)});
            }
        // Two triangles for each cell of the grid. A strip with a single row or column has no
        // cells and adds none.
        for (int i = 0; i + 1 < s.rows; ++i)
            for (int k = 0; k + 1 < s.columns; ++k) {
                const int a = base + i * s.columns + k, b = a + 1, d = a + s.columns, e = d + 1;
                // Faces up whichever side of the road the strip lies on.
                if (s.left) tris.insert(tris.end(), {a, b, e, a, e, d});
                else tris.insert(tris.end(), {a, e, b, a, d, e});
            }
    }
    // No object is made without triangles, so a map with no hills gets no empty mesh or collider.
    if (tris.empty()) return;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Hills";
    mesh->SetVertices(std::move(v));
    (void)mesh->SetUVs(std::move(uv));
    (void)mesh->SetColors(std::move(c));
    (void)mesh->SetTriangles(std::move(tris));
    // Vertices are shared between neighbouring triangles here, unlike in Part, so the hills are
    // shaded smoothly.
    mesh->RecalculateNormals();
    auto* go = GameObject::Create("Hills", parent);
    go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(plain);
    renderer->shadowCastingMode = ShadowCastingMode::Off;
    renderer->receiveShadows = false;  // far off and wide: the shadow map's taps would cost every hill pixel
    auto collision = std::make_shared<PhysicsMesh>();
    // Read back from the mesh, because the local lists were moved into it above.
    collision->vertices = mesh->vertices();
    collision->triangles = mesh->triangles();
    auto* collider = go->AddComponent<MeshCollider>();
    collider->SetSharedMesh(collision);
    if (int layer = LayerMask::NameToLayer("Terrain"); layer >= 0) go->SetLayer(layer);
}

// What gathers for one square of the ground until it is baked.
struct Area {
    std::array<Part, kSlots> parts;
    CollisionShell solid;
};

}  // namespace

void BuildScenery(const MapDescription& map, Transform* world) {
    // A map without scenery gets no root object and no hills either.
    if (map.scenery.empty()) return;
    const SceneryLayout layout = LayOutScenery(map);
    const auto materials = Materials();
    const Plants plants;
    auto* root = GameObject::Create("Scenery", world);
    std::map<std::pair<long, long>, Area> areas;
    for (const SceneryItem& item : layout.items) {
        // Floor, not a plain cast: x -10 gives cell -1 and x 10 gives cell 0, where a cast would
        // put both in 0 and make the areas round the origin twice as wide. A piece belongs whole
        // to the cell of its position, even if it reaches over the edge.
        Area& area = areas[{static_cast<long>(std::floor(item.position.x / kAreaSize)),
                            static_cast<long>(std::floor(item.position.z / kAreaSize))}];
        switch (item.kind) {
            case SceneryKind::Building: AddBuilding(area.parts, area.solid, item); break;
            case SceneryKind::Tree:
            case SceneryKind::Conifer:
            case SceneryKind::Bush: AddTree(area.parts, area.solid, plants, item); break;
            case SceneryKind::Sign: AddSign(area.parts, area.solid, item); break;
            case SceneryKind::ParkedCar: AddCar(area.parts, area.solid, item); break;
        }
    }
    for (auto& [cell, area] : areas) {
        const std::string name = "Area_" + std::to_string(cell.first) + "_" + std::to_string(cell.second);
        auto* go = GameObject::Create(name, root->transform());
        // One mesh per material: each is drawn by one call, and left out when out of view.
        for (int s = 0; s < kSlots; ++s) {
            Part& p = area.parts[static_cast<std::size_t>(s)];
            // Materials the area does not use get no object, and so cost no draw call.
            if (p.tris.empty()) continue;
            const auto& material = materials[static_cast<std::size_t>(s)];
            auto mesh = std::make_shared<Mesh>();
            mesh->name = name + "_" + material->name;
            // The lists are moved, not copied, which leaves the Part empty; it must not be read
            // again after this.
            mesh->SetVertices(std::move(p.v));
            (void)mesh->SetNormals(std::move(p.n));
            (void)mesh->SetUVs(std::move(p.uv));
            (void)mesh->SetColors(std::move(p.c));
            (void)mesh->SetTriangles(std::move(p.tris));
            auto* piece = GameObject::Create(material->name, go->transform());
            piece->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
            piece->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
        }
        // The solid boxes of the whole area become one mesh collider on an object of its own,
        // apart from the drawn pieces.
        if (!area.solid.tris.empty()) {
            auto* solid = GameObject::Create("CollisionShell", go->transform());
            auto collision = std::make_shared<PhysicsMesh>();
            collision->vertices = std::move(area.solid.v);
            collision->triangles = std::move(area.solid.tris);
            solid->AddComponent<MeshCollider>()->SetSharedMesh(collision);
        }
    }
    // Hills are not split into areas; they share the plain material with the pieces above.
    BuildHills(layout, root->transform(), materials[Plain]);
}

}  // namespace kv
