/*
 * Turns a map description into a list of scenery items and a set of hill grids. SceneryKeepOut
 * first gathers the roads' clearances, circles around marked points, and segments along area edges
 * and gates. The passes for buildings, trees and placed pieces then draw or read a footprint, ask
 * Blocks about it and keep the piece only when the answer is empty. Hills skip that test and sink
 * where RoadRoom says a road is near. Random draws come from Dice streams numbered by pass and
 * row, so the order of draws within a row is part of the result.
 */
#include "tools/world/SceneryLayout.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kv {

namespace {

constexpr float kShoulderMargin = 0.5f;   ///< m kept beyond a road's dirt shoulder
constexpr float kOutlineStep = 3.0f;      ///< m between the footprint points tested
constexpr float kFloorHeight = 3.2f;      ///< m
constexpr float kRetryStep = 4.0f;        ///< m a row moves on past a blocked spot
constexpr float kHillStep = 25.0f;        ///< m between hill rows along the road
constexpr float kHillTuck = 3.0f;         ///< m the hills start under the terrain's edge
constexpr float kHillOpenFrom = 100.0f;   ///< m from another road's room: the hills there lie flat
constexpr float kHillOpenTo = 150.0f;     ///< m: from here on they stand at full height

/// A small seeded generator of its own, so the scenery never moves the game's random numbers.
class Dice {
public:
    // Both products are 64 bits wide and simply wrap. The added 1 keeps the state from starting at
    // zero when seed and stream are both 0.
    Dice(uint32_t seed, uint32_t stream) : state_(seed * 0x9E3779B97F4A7C15ull + stream * 0xBF58476D1CE4E5B9ull + 1) {}
    // A SplitMix64 step: the state advances by a fixed odd constant, and a mixed copy of it gives
    // the result from its upper 32 bits. Changing a shift or constant would lay out every map
    // differently.
    uint32_t Bits() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
    }
    // Keeps 24 bits, as many as a float holds exactly, so the largest result is 16777215 /
    // 16777216 and 1 itself is never returned.
    float Unit() { return static_cast<float>(Bits() >> 8) / 16777216.0f; }  // 0 .. 1
    float Range(float a, float b) { return a + (b - a) * Unit(); }
    float Range(Vector2 r) { return Range(r.x, r.y); }
    // Both ends are included: Int(0, 2) takes Bits() % 3 and gives 0, 1 or 2. b must not be below
    // a, since b = a - 1 would make the divisor zero.
    int Int(int a, int b) { return a + static_cast<int>(Bits() % static_cast<uint32_t>(b - a + 1)); }

private:
    uint64_t state_;
};

Vector2 Flat(Vector3 p) { return {p.x, p.z}; }

/// The rectangle's axes on the ground for a yaw in degrees (x, then z).
std::pair<Vector2, Vector2> Axes(float yaw) {
    // Yaw 0 gives x = (1, 0) and z = (0, 1); yaw 90 gives x = (0, -1) and z = (1, 0), so a growing
    // yaw turns +z towards +x.
    const float r = yaw * Mathf::Deg2Rad;
    return {{std::cos(r), -std::sin(r)}, {std::sin(r), std::cos(r)}};
}

// Distance on the ground from a point to a turned rectangle, 0 inside it. The axes must have unit
// length. With half extents (2, 1), a point 5 m along both axes is 3 m and 4 m outside, so 5 m
// away.
float RectDistance(Vector2 p, Vector2 centre, std::pair<Vector2, Vector2> axes, Vector2 half) {
    const Vector2 d = p - centre;
    const float x = std::max(std::abs(Vector2::Dot(d, axes.first)) - half.x, 0.0f);
    const float z = std::max(std::abs(Vector2::Dot(d, axes.second)) - half.y, 0.0f);
    return std::sqrt(x * x + z * z);
}

float Segment2Distance(Vector2 p, Vector2 a, Vector2 b) { return SegmentDistance({p.x, 0, p.y}, {a.x, 0, a.y}, {b.x, 0, b.y}); }

// Counts the edges crossed by a ray towards +x; an odd count means inside. Comparing with > on
// both ends counts a shared corner once and skips level edges, which would divide by zero. An
// empty polygon never enters the loop and gives false.
bool InsidePolygon(Vector2 p, const std::vector<Vector2>& poly) {
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            inside = !inside;
    return inside;
}

/// Points on the footprint's outline, no farther apart than kOutlineStep, and its centre.
std::vector<Vector2> Outline(Vector2 centre, std::pair<Vector2, Vector2> axes, Vector2 half) {
    std::vector<Vector2> out{centre};
    const Vector2 corners[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
    for (int k = 0; k < 4; ++k) {
        const Vector2 a = corners[k], b = corners[(k + 1) % 4];
        // A 10 m side gets 1 + 3 = 4 steps of 2.5 m. The leading 1 keeps the divisor above zero
        // for a side of no length. The far corner is left to the next side, which starts there.
        const int steps = 1 + static_cast<int>((b - a).magnitude() / kOutlineStep);
        for (int i = 0; i < steps; ++i) {
            const Vector2 l = Vector2::Lerp(a, b, static_cast<float>(i) / static_cast<float>(steps));
            out.push_back(centre + axes.first * l.x + axes.second * l.y);
        }
    }
    return out;
}

/// The road's samples at distances along it, with the direction of travel there.
struct RoadWalk {
    std::vector<Vector3> s;
    std::vector<double> at;
    // s is declared before at, so it is already filled when at takes its size; swapping the two
    // members would break this.
    explicit RoadWalk(std::vector<Vector3> samples) : s(std::move(samples)), at(s.size(), 0.0) {
        for (std::size_t i = 1; i < s.size(); ++i) at[i] = at[i - 1] + (s[i] - s[i - 1]).magnitude();
    }
    double length() const { return at.empty() ? 0.0 : at.back(); }
    // Needs at least two samples, which callers check first. The scan stops at the last span, so a
    // distance equal to the road's length still has a span to lie in.
    std::pair<Vector3, Vector3> At(double dist) const {
        std::size_t k = 1;
        while (k + 1 < s.size() && at[k] < dist) ++k;
        // Two samples on the same spot would otherwise divide by zero.
        const double span = std::max(at[k] - at[k - 1], 0.0001);
        const Vector3 p = Vector3::Lerp(s[k - 1], s[k], static_cast<float>((dist - at[k - 1]) / span));
        Vector3 d = s[k] - s[k - 1];
        // The climb is dropped before normalizing, so sideways offsets built from this direction
        // stay level and keep their full length on slopes.
        d.y = 0;
        return {p, d.normalized()};
    }
};

// Travel along +z gives +x. The length is kept for a level direction, so a unit direction needs no
// second normalizing.
Vector3 RightOf(Vector3 d) { return {d.z, 0, -d.x}; }

/// Smooth noise along one axis, 0 .. 1.
float Noise(float x, uint32_t seed) {
    // Each whole number gets its value from a fresh Dice, so any point can be evaluated alone and
    // in any order with the same result.
    auto at = [seed](int i) { return Dice(seed, static_cast<uint32_t>(i) * 2654435761u).Unit(); };
    const int i = static_cast<int>(std::floor(x));
    // The fade curve has zero slope at both ends, so neighbouring stretches join without a kink.
    // At f = 0.25, t = 0.0625 * 2.5, about 0.156.
    const float f = x - static_cast<float>(i), t = f * f * (3 - 2 * f);
    return Mathf::Lerp(at(i), at(i + 1), t);
}

// The first road with the id wins. On a miss the result is null and index is left untouched.
const MapRoad* FindRoad(const MapDescription& map, const std::string& id, std::size_t* index = nullptr) {
    for (std::size_t i = 0; i < map.roads.size(); ++i)
        if (map.roads[i].id == id) {
            if (index) *index = i;
            return &map.roads[i];
        }
    return nullptr;
}

void LayOutBuildings(const MapDescription& map, const SceneryKeepOut& room, SceneryLayout& out) {
    for (std::size_t r = 0; r < map.scenery.buildings.size(); ++r) {
        const MapBuildingRow& row = map.scenery.buildings[r];
        // A stream for each row, so editing one row leaves the draws of the others alone. Trees
        // count from 2000 and placed pieces use 3000, which keeps the streams apart for up to 1000
        // rows in a pass.
        Dice dice(map.scenery.seed, 1000 + static_cast<uint32_t>(r));
        Vector3 d = row.end - row.start;
        d.y = 0;
        const float length = d.magnitude();
        // Also keeps the division below away from zero.
        if (length < 1.0f) continue;
        d = d / length;
        const Vector3 side = RightOf(d) * (row.left ? -1.0f : 1.0f);
        // Chosen so that the x axis from Axes(yaw) equals d: a row along +z gets yaw -90, whose x
        // axis is (0, 1).
        const float yaw = std::atan2(-d.z, d.x) * Mathf::Rad2Deg;
        float t = 0;
        while (t < length) {
            // The last building is cut to what is left of the row. If that is under the minimum
            // width the row ends: with widths of 10 to 20 m, a rest of 8 m stays empty.
            const float width = std::min(dice.Range(row.width), length - t);
            if (width < row.width.x) break;
            const float depth = dice.Range(row.depth);
            const int floors = dice.Int(row.floorsMin, row.floorsMax);
            // Half the depth to the side puts one long face on the row's line. The height is then
            // replaced by the row's own slope at the middle of the building.
            Vector3 centre = row.start + d * (t + width / 2) + side * (depth / 2);
            centre.y = Mathf::Lerp(row.start.y, row.end.y, (t + width / 2) / length);
            if (!room.Blocks(centre, yaw, {width / 2, depth / 2}).empty()) {
                // The next try draws new width, depth and floors, so a narrower building may fit
                // where this one did not.
                t += kRetryStep;
                continue;
            }
            SceneryItem b;
            b.kind = SceneryKind::Building;
            b.position = centre;
            b.yaw = yaw;
            // Three floors give 3 * 3.2 + 0.4 = 10 m, or 11.1 m for an industrial building.
            b.size = {width, static_cast<float>(floors) * kFloorHeight + (row.industrial ? 1.5f : 0.4f), depth};
            // Pitched roofs come up for about 80% of industrial buildings and 45% of others.
            // Either branch takes exactly one draw.
            b.variant = row.industrial ? (dice.Unit() < 0.8f ? 1 : 0) : (dice.Unit() < 0.45f ? 1 : 0);
            b.look = dice.Bits();
            b.industrial = row.industrial;
            out.items.push_back(b);
            t += width + row.gap;
        }
    }
}

void LayOutTrees(const MapDescription& map, const SceneryKeepOut& room, SceneryLayout& out) {
    for (std::size_t r = 0; r < map.scenery.trees.size(); ++r) {
        const MapTreeRow& row = map.scenery.trees[r];
        const MapRoad* road = FindRoad(map, row.road);
        if (!road) continue;
        const RoadWalk walk(road->Sampled());
        if (walk.s.size() < 2) continue;
        Dice dice(map.scenery.seed, 2000 + static_cast<uint32_t>(r));
        // A negative end means the whole road; a larger one is cut to its length.
        const double to = row.to < 0 ? walk.length() : std::min<double>(row.to, walk.length());
        // Starts half a step in: from 0 with a spacing of 10 m, the spots are 5, 15, 25 and so on.
        // The spacing must be above zero for the loop to advance.
        for (double at = std::max(0.0f, row.from) + row.spacing / 2; at < to; at += row.spacing) {
            for (float sign : {-1.0f, 1.0f}) {
                if ((sign < 0 && !row.leftSide) || (sign > 0 && !row.rightSide)) continue;
                // Shifts a spot by up to 30% of the spacing. At 10 m that is 3 m either way, so
                // neighbours on one side stay at least 4 m apart along the road.
                const double along = std::clamp(at + (dice.Unit() - 0.5) * row.spacing * 0.6, 0.0, walk.length());
                auto [p, d] = walk.At(along);
                const float off = row.offset + dice.Range(0, row.band);
                SceneryItem tree;
                const float pick = dice.Unit();
                // Conifers are a share of what is not a bush: bushes 0.2 and conifers 0.5 give 20%
                // bushes, 40% conifers and 40% trees. The second draw happens only when the first
                // did not pick a bush.
                tree.kind = pick < row.bushes ? SceneryKind::Bush
                            : dice.Unit() < row.conifers ? SceneryKind::Conifer
                                                         : SceneryKind::Tree;
                const float crown = tree.kind == SceneryKind::Bush ? dice.Range(0.8f, 1.5f) : dice.Range(1.8f, 3.2f);
                const float height = tree.kind == SceneryKind::Bush ? dice.Range(0.9f, 1.6f) : dice.Range(6.0f, 11.0f);
                tree.position = p + RightOf(d) * (sign * off);
                tree.yaw = dice.Range(0, 360);
                tree.size = {crown * 2, height, crown * 2};
                tree.look = dice.Bits();
                // Tested after the last draw, so a blocked tree uses up its numbers and the ones
                // after it keep their look. The crown's radius serves as both half extents.
                if (room.Blocks(tree.position, 0, {crown, crown}).empty()) out.items.push_back(tree);
            }
        }
    }
}

void LayOutPlaced(const MapDescription& map, const SceneryKeepOut& room, SceneryLayout& out) {
    // Only the parked cars draw from this stream, so adding or moving signs does not change the
    // cars.
    Dice dice(map.scenery.seed, 3000);
    for (const MapSign& s : map.scenery.signs) {
        SceneryItem sign;
        sign.kind = SceneryKind::Sign;
        sign.position = s.pose.position;
        sign.yaw = s.pose.yaw;
        sign.size = {0.9f, 2.8f, 0.2f};
        sign.variant = static_cast<int>(s.kind);
        sign.limit = s.limit;
        // The checker reports a sign in the way; one that slips through is left out, not drawn on the road.
        if (room.Blocks(sign.position, sign.yaw, {0.45f, 0.1f}).empty()) out.items.push_back(sign);
    }
    for (const MapPose& c : map.scenery.parkedCars) {
        SceneryItem car;
        car.kind = SceneryKind::ParkedCar;
        car.position = c.position;
        car.yaw = c.yaw;
        car.size = {1.8f, 1.5f, 4.2f};
        car.variant = dice.Int(0, 2);
        car.look = dice.Bits();
        // The half extents are half of size x and z; change them together. The draws come before
        // the test, so a blocked car does not alter the next ones.
        if (room.Blocks(car.position, car.yaw, {0.9f, 2.1f}).empty()) out.items.push_back(car);
    }
}

/// The lowest ground of the map, where the hills' outer feet reach down to.
float GroundLevel(const MapDescription& map) {
    // Starting from 0 means the result is never above 0, even when all terrain lies higher.
    float low = 0;
    for (const MapTerrain& t : map.terrain) low = std::min(low, t.baseHeight);
    return low;
}

void LayOutHills(const MapDescription& map, const SceneryKeepOut& room, SceneryLayout& out) {
    const float ground = GroundLevel(map) - 2.0f;
    // Shares of the way from the tucked inner edge to the outer foot, closer together near both
    // ends. kColumns must match their number.
    static constexpr float kAcross[] = {0.0f, 0.12f, 0.3f, 0.5f, 0.7f, 0.88f, 1.0f};
    static constexpr int kColumns = 7;
    for (std::size_t h = 0; h < map.scenery.hills.size(); ++h) {
        const MapHills& hills = map.scenery.hills[h];
        const MapRoad* road = FindRoad(map, hills.road);
        if (!road) continue;
        const RoadWalk walk(road->Sampled());
        if (walk.s.size() < 2) continue;
        // A 60 m road gets 1 + 3 = 4 rows, 20 m apart. There are at least two, so rows - 1 below
        // is never zero.
        const int rows = 1 + std::max(1, static_cast<int>(std::ceil(walk.length() / kHillStep)));
        for (float sign : {-1.0f, 1.0f}) {
            const bool left = sign < 0;
            if ((left && !hills.leftSide) || (!left && !hills.rightSide)) continue;
            // Gives each hills entry and side its own noise, so the two sides of a road do not
            // mirror each other.
            const uint32_t seed = map.scenery.seed * 31u + static_cast<uint32_t>(h) * 2u + (left ? 1u : 0u);
            // Where the road's terrain ends on this side (the shoulder when it has none).
            const float edge = road->roadWidth / 2 + road->dirtWidth +
                               (road->terrain ? (left ? road->terrainWidthLeft : road->terrainWidthRight) : 0.0f);
            HillStrip strip;
            strip.name = road->id + (left ? "_Left" : "_Right");
            strip.rows = rows;
            strip.columns = kColumns;
            strip.left = left;
            for (int i = 0; i < rows; ++i) {
                const double along = walk.length() * static_cast<double>(i) / static_cast<double>(rows - 1);
                auto [p, d] = walk.At(along);
                const Vector3 out2 = RightOf(d) * sign;
                const float peak = Mathf::Lerp(hills.height.x, hills.height.y, Noise(static_cast<float>(along) / 140.0f, seed));
                // The crest lies between 0.35 and 0.65 of the way across, which keeps both
                // divisions in the bump away from zero.
                const float crest = 0.35f + 0.3f * Noise(static_cast<float>(along) / 90.0f, seed + 7);
                for (int c = 0; c < kColumns; ++c) {
                    const float u = kAcross[c];
                    // With an edge of 20 m and a depth of 60 m, u = 0 lands at 17 m, under the
                    // terrain, and u = 1 at 80 m.
                    Vector3 q = p + out2 * (edge - kHillTuck + u * (hills.depth + kHillTuck));
                    // A bump rising from the edge to the crest and falling to the outer foot.
                    const float bump = u < crest ? std::sin(u / crest * Mathf::PI / 2)
                                                 : std::cos((u - crest) / (1 - crest) * Mathf::PI / 2);
                    // 0 up to 100 m from a road's room, 1 from 150 m, and one half at 125 m. The
                    // search covers all roads, including the one these hills belong to.
                    const float open = Mathf::SmoothStep(0, 1, Mathf::InverseLerp(kHillOpenFrom, kHillOpenTo,
                                                                                   room.RoadRoom(q, kHillOpenTo)));
                    const float base = Mathf::Lerp(p.y - 0.3f, std::min(p.y, ground), u);
                    // Varies the height by at most an eighth up or down; adding u * 3 makes the
                    // columns differ within a row.
                    const float rough = 1.0f + 0.25f * (Noise(static_cast<float>(along) / 35.0f + u * 3, seed + 13) - 0.5f);
                    // Where it is not open, the point sinks 1 m below both the base and the lowest
                    // ground, so the strip keeps its full grid instead of having holes.
                    q.y = Mathf::Lerp(std::min(base, ground) - 1.0f, base + peak * bump * rough, open);
                    if (c == 0) q.y = std::min(q.y, p.y - 0.3f);
                    strip.points.push_back(q);
                }
            }
            out.hills.push_back(std::move(strip));
        }
    }
}

}  // namespace

// A 10 m road with 2 m shoulders keeps 5 + 2 + 0.5 = 7.5 m clear on each side.
float SceneryKeepOut::RoadClearance(const MapRoad& road) {
    return road.roadWidth / 2 + road.dirtWidth + kShoulderMargin;
}

// Holds a reference to the map and reads its roads and areas again in Blocks, so the map must
// outlive this object and stay unchanged.
SceneryKeepOut::SceneryKeepOut(const MapDescription& map) : map_(map) {
    std::vector<float> clearance;
    for (const MapRoad& road : map.roads) {
        // Samples and clearances follow the order of map.roads, because Blocks uses the hit's road
        // number to look up the id.
        sampled_.push_back(road.Sampled());
        clearance.push_back(RoadClearance(road));
    }
    index_ = std::make_unique<RoadIndex>(sampled_, std::move(clearance), kHillOpenTo);
    auto circle = [&](Vector3 p, float radius, std::string what) { circles_.push_back({Flat(p), radius, std::move(what)}); };
    auto segment = [&](Vector2 a, Vector2 b, float radius, const std::string& what) {
        Segment& s = segments_.emplace_back();
        s.a = a;
        s.b = b;
        s.radius = radius;
        s.what = what;
    };
    circle(map.offlineSpawn.position, 9, "the offline spawn point");
    for (const auto& p : map.onlineSpawns) circle(p.position, 9, "a spawn point");
    for (const auto& d : map.destinations) circle(d.pose.position, 10, "destination '" + d.name + "'");
    for (const auto& c : map.cranes) circle(c.position, 16, "a crane");
    for (const auto& n : map.gpsNodes) circle(n.position, 6, "GPS node '" + n.id + "'");
    for (const auto& b : map.billboards) {
        circle(b.position, 5, "a billboard");
        // And the ground in front of it, so that the road sees it.
        const auto [x, z] = Axes(b.yaw);
        segment(Flat(b.position), Flat(b.position) + z * 30.0f, 6.0f, "the view of a billboard");
    }
    for (const auto& l : map.streetLamps) circle(l.position, 1.5f, "a street lamp");
    for (const auto& c : map.cinematic) circle(c.position, 3, "a camera point");
    for (const auto& c : map.crossroads) circle(c.pose.position, 16, "crossroads '" + c.id + "'");
    // Half the diagonal covers the rectangle at any yaw: 6 by 8 m gives 5 + 3 = 8 m.
    for (const auto& m : map.mud) circle(m.position, Vector2{m.size.x, m.size.z}.magnitude() / 2 + 3, "the mud");
    for (const auto& c : map.crosswalks) circle(c.position, Vector2{c.size.x, c.size.z}.magnitude() / 2 + 3, "a crosswalk");
    for (const MapArea& a : map.areas) {
        const std::size_t n = a.outline.size();
        // The modulo closes the outline from the last corner to the first. These segments guard
        // only a band along the edge; Blocks tests the inside separately.
        for (std::size_t k = 0; k < n; ++k) segment(a.outline[k], a.outline[(k + 1) % n], 2.0f, "area '" + a.id + "'");
        // A gate is a pair of indices into the outline, and both must be valid.
        for (auto [i, j] : a.gates) {
            // The ground in front of a gate, where trucks turn in.
            const Vector2 p = a.outline[static_cast<std::size_t>(i)], q = a.outline[static_cast<std::size_t>(j)];
            segment(p, q, 18.0f, "the gate of area '" + a.id + "'");
        }
    }
}

float SceneryKeepOut::RoadRoom(Vector3 p, float reach) const {
    // With no road in reach the answer is reach itself, which LayOutHills reads as fully open.
    auto hit = index_->Near(p, reach);
    return hit ? hit->distance : reach;
}

// Returns the first obstacle found, so a footprint touching several names just one. Roads,
// segments and area interiors are tested at points of the footprint; circles and area corners
// against the whole rectangle.
std::string SceneryKeepOut::Blocks(Vector3 centre, float yaw, Vector2 half) const {
    const auto axes = Axes(yaw);
    const Vector2 c = Flat(centre);
    const float reach = half.magnitude();  // no point of the footprint is farther from its centre
    std::vector<const Segment*> near;
    // A segment farther from the centre than its radius plus reach cannot touch the footprint, so
    // dropping it here saves testing it at every outline point.
    for (const Segment& s : segments_)
        if (Segment2Distance(c, s.a, s.b) < s.radius + reach) near.push_back(&s);
    std::vector<const MapArea*> areas;
    for (const MapArea& a : map_.areas)
        if (a.outline.size() >= 3) areas.push_back(&a);
    for (Vector2 p : Outline(c, axes, half)) {
        if (auto hit = index_->Near({p.x, 0, p.y}, 0.0f); hit && hit->distance <= 0.0f)
            return "road '" + map_.roads[hit->road].id + "'";
        for (const Segment* s : near)
            if (Segment2Distance(p, s->a, s->b) < s->radius) return s->what;
        for (const MapArea* a : areas)
            if (InsidePolygon(p, a->outline)) return "area '" + a->id + "'";
    }
    // A small circle, such as a lamp's 1.5 m, can sit between the outline points or wholly inside
    // a large footprint, so the distance to the rectangle decides. The centre test before it is a
    // cheap rejection.
    for (const Circle& k : circles_)
        if ((k.centre - c).magnitude() < k.radius + reach && RectDistance(k.centre, c, axes, half) < k.radius) return k.what;
    // An area smaller than the footprint may contain none of the tested points; its corners inside
    // the rectangle give it away.
    for (const MapArea& a : map_.areas)
        for (Vector2 corner : a.outline)
            if (RectDistance(corner, c, axes, half) <= 0.0f) return "area '" + a.id + "'";
    return {};
}

SceneryLayout LayOutScenery(const MapDescription& map) {
    SceneryLayout out;
    if (map.scenery.empty()) return out;
    // Built once and shared by the four passes, since it samples every road.
    const SceneryKeepOut room(map);
    LayOutBuildings(map, room, out);
    LayOutTrees(map, room, out);
    LayOutPlaced(map, room, out);
    LayOutHills(map, room, out);
    return out;
}

}  // namespace kv
