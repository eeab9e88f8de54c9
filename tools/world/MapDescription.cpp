/*
 * Turns the text of a JSON map into a map description and a list of problems, each with the line
 * and column it belongs to. CheckMap refuses text that is too large, too deeply nested or not
 * JSON, and returns at once with that one problem. Otherwise a Reader walks the parsed tree and
 * keeps going after a mistake, so one run reports many. Once everything is read, a second pass
 * samples the roads and judges references, distances and the size of the build. Problems carry
 * only a JSON pointer until the end, when CheckMap looks up their places, sorts them and shortens
 * the list.
 */
#include "tools/world/MapDescription.h"

#include "platform/files.h"
#include "tools/world/JsonLocator.h"
#include "tools/world/RoadIndex.h"
#include "tools/world/RoadTool.h"
#include "tools/world/SceneryLayout.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

namespace kv {

namespace {

using nlohmann::json;

constexpr int kFormat = 1;
// A minimum, not an exact number: a map may list more online spawn points than this.
constexpr int kOnlineSpawns = 10;
// CheckWorld uses this both to build its road index and to query it, so the two distances agree.
constexpr float kNearRoad = 30.0f;  ///< m from the paved edge
constexpr float kMaxRoadWidth = 100.0f;  ///< m, paved
constexpr float kMaxCornerRadius = 1000.0f;  ///< m
constexpr float kRoadLengthTotal = 200000.0f;  ///< m of sampled centreline of all roads
constexpr float kWaypointSpacing = 15.0f;  ///< m between a lane's waypoints, as the builder makes them
using Limits = MapLimits;

/// Walks the JSON with pointers, reading values into the description and noting problems.
class Reader {
public:
    // Keeps a reference, so the vector must outlive the Reader. CheckMap passes the list inside
    // its own result, and so every problem noted here lands directly in what it returns.
    explicit Reader(std::vector<MapProblem>& problems) : problems_(problems) {}

    // Line and column stay 0 here, because the reader sees the parsed tree and not the text.
    // CheckMap fills them in from the pointer after all checks have run, so the pointer must
    // follow the layout of the JSON.
    void Problem(const std::string& pointer, std::string message) {
        problems_.push_back({0, 0, pointer, std::move(message)});
    }

    /// Reports every key of an object that is not in `known`.
    void KnownKeys(const json& j, const std::string& at, std::initializer_list<const char*> known) {
        // A value that is not an object is passed over in silence: reporting it is the job of
        // Object, which callers use before reading the keys.
        if (!j.is_object()) return;
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool found = std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; });
            // The key is escaped because it comes from the text and may itself hold a slash.
            // Unescaped, a key "a/b" would look like two steps of the pointer and the locator
            // would search for a child "b" of "a".
            if (!found) Problem(at + "/" + JsonLocator::Escape(it.key()), "unknown key '" + it.key() + "'");
        }
    }

    // The gate in front of the Read functions, most of which look up keys without checking the
    // type themselves. Callers skip the entry on false; the problem has been noted by then.
    bool Object(const json& j, const std::string& at) {
        if (j.is_object()) return true;
        Problem(at, "expected an object");
        return false;
    }

    /// A list under `key` (absent: empty); each entry goes to `each` with its pointer.
    void List(const json& parent, const std::string& at, const char* key,
              const std::function<void(const json&, const std::string&)>& each) {
        auto it = parent.find(key);
        if (it == parent.end()) return;
        std::string here = at + "/" + key;
        if (!it->is_array()) {
            Problem(here, "expected a list");
            return;
        }
        // A list that is too long is reported once and then read up to the limit, so its first
        // entries are still checked. Entries past the limit never reach the description.
        if (it->size() > Limits::kEntries)
            Problem(here, fmt::format("has {} entries; a map has at most {} of each kind", it->size(), Limits::kEntries));
        const std::size_t count = std::min(it->size(), Limits::kEntries);
        for (std::size_t i = 0; i < count; ++i) each((*it)[i], here + "/" + std::to_string(i));
    }

    /// A place in the world must lie where the builder can build.
    bool InWorld(Vector3 p, const std::string& at) {
        // The bounds are inclusive, and x and z share one limit while y has its own. A position
        // just read by Vec3 is finite, since Number refuses anything else.
        if (std::abs(p.x) <= Limits::kWorldExtent && std::abs(p.z) <= Limits::kWorldExtent &&
            std::abs(p.y) <= Limits::kWorldHeight)
            return true;
        Problem(at, fmt::format("lies outside the world: at most {:.0f} m from the origin along x and z and {:.0f} m "
                                "up or down",
                                Limits::kWorldExtent, Limits::kWorldHeight));
        return false;
    }

    // Floats hold every whole number up to 16777216 exactly, so 1e7 still fits without losing
    // whole metres.
    static constexpr double kMaxNumber = 1e7;  // well within a float, and far past any world

    // On failure `out` is left untouched, so a field keeps the default it had in its struct. The
    // optional readers below rely on this: they ignore the result, and the description stays
    // filled with usable values while the problem is on the list.
    bool Number(const json& j, const std::string& at, float& out) {
        if (!j.is_number()) {
            Problem(at, "malformed number: expected a number, found " + Kind(j));
            return false;
        }
        double v = j.get<double>();
        // The test is made on the double, before the cast, because a double outside the range of a
        // float has no defined conversion to it.
        if (!std::isfinite(v) || std::abs(v) > kMaxNumber) {
            Problem(at, fmt::format("{:g} is beyond the map's limit of {:g} either side of zero", v, kMaxNumber));
            return false;
        }
        out = static_cast<float>(v);
        return true;
    }

    void OptNumber(const json& parent, const std::string& at, const char* key, float& out) {
        if (auto it = parent.find(key); it != parent.end()) Number(*it, at + "/" + key, out);
    }

    // Like Number, leaves `out` alone when the key is absent or wrong. Only JSON integers count:
    // 8.0 is refused although it is whole.
    void OptInt(const json& parent, const std::string& at, const char* key, int& out, int min, int max) {
        auto it = parent.find(key);
        if (it == parent.end()) return;
        // Compared as long long before narrowing to int. 4294967297 would typically become 1 as an
        // int and pass a range of 1 to 64; as a long long it is plainly too large.
        if (!it->is_number_integer() || it->get<long long>() < min || it->get<long long>() > max) {
            Problem(at + "/" + key, fmt::format("expected a whole number from {} to {}", min, max));
            return;
        }
        out = it->get<int>();
    }

    void OptBool(const json& parent, const std::string& at, const char* key, bool& out) {
        auto it = parent.find(key);
        if (it == parent.end()) return;
        if (!it->is_boolean()) Problem(at + "/" + key, "expected true or false, found " + Kind(*it));
        else out = it->get<bool>();
    }

    // Returns true only when `out` was set, so a caller can go on to interpret the word.
    // `required` matters only for an absent key, which is reported at the parent because there is
    // no value to point to. An empty or non-string value is a problem even for an optional key.
    bool String(const json& parent, const std::string& at, const char* key, std::string& out, bool required) {
        auto it = parent.find(key);
        if (it == parent.end()) {
            if (required) Problem(at, std::string("missing '") + key + "'");
            return false;
        }
        if (!it->is_string() || it->get<std::string>().empty()) {
            Problem(at + "/" + key, "expected a non-empty string");
            return false;
        }
        out = it->get<std::string>();
        return true;
    }

    bool Vec3(const json& j, const std::string& at, Vector3& out) {
        if (!j.is_array() || j.size() != 3) {
            Problem(at, "expected a position [x, y, z]");
            return false;
        }
        // Each call stands before `&& ok`, so all three numbers are read and every bad one is
        // reported. With `ok` first, a bad x would hide a bad y or z.
        bool ok = Number(j[0], at + "/0", out.x);
        ok = Number(j[1], at + "/1", out.y) && ok;
        ok = Number(j[2], at + "/2", out.z) && ok;
        return ok;
    }

    // Ground coordinates: the second number of the pair is the world's z, but it is stored in
    // `out.y`. Whoever turns it into a Vector3 has to put it back in z, as ReadArea does.
    bool Vec2(const json& j, const std::string& at, Vector2& out) {
        if (!j.is_array() || j.size() != 2) {
            Problem(at, "expected a corner [x, z]");
            return false;
        }
        bool ok = Number(j[0], at + "/0", out.x);
        return Number(j[1], at + "/1", out.y) && ok;
    }

    // False when the position is missing, malformed or outside the world. In the last case `out`
    // already holds the values read, so a caller that ignores the result keeps a position that has
    // been reported.
    bool Position(const json& parent, const std::string& at, Vector3& out) {
        auto it = parent.find("position");
        if (it == parent.end()) {
            Problem(at, "missing 'position'");
            return false;
        }
        return Vec3(*it, at + "/position", out) && InWorld(out, at + "/position");
    }

    // The result speaks for the position alone. A bad yaw is reported, but the pose still counts
    // as read and keeps its earlier yaw, so lists such as the spawns do not lose an entry over it.
    bool Pose(const json& j, const std::string& at, MapPose& out) {
        if (!Object(j, at)) return false;
        KnownKeys(j, at, {"position", "yaw"});
        bool ok = Position(j, at, out.position);
        OptNumber(j, at, "yaw", out.yaw);
        return ok;
    }

    // Appends the points that are well formed and inside the world. `minimum` is compared with the
    // length of the JSON list, not with what was accepted: of two points with one malformed, only
    // the malformed one is reported and `out` ends up with one. Later code must therefore cope
    // with roads and terrain of no or one point.
    void Points(const json& parent, const std::string& at, const char* key, std::vector<Vector3>& out,
                std::size_t minimum) {
        auto it = parent.find(key);
        std::string here = at + "/" + key;
        if (it == parent.end() || !it->is_array()) {
            Problem(it == parent.end() ? at : here, std::string("expected '") + key + "', a list of positions");
            return;
        }
        if (it->size() > Limits::kRoadPoints)
            Problem(here, fmt::format("has {} points; at most {} are read", it->size(), Limits::kRoadPoints));
        for (std::size_t i = 0; i < std::min(it->size(), Limits::kRoadPoints); ++i) {
            Vector3 p;
            const std::string point = here + "/" + std::to_string(i);
            if (Vec3((*it)[i], point, p) && InWorld(p, point)) out.push_back(p);
        }
        if (it->size() < minimum) Problem(here, fmt::format("needs at least {} points, has {}", minimum, it->size()));
    }

    /// Notes an id; a repeated one is a problem.
    void Id(std::set<std::string>& ids, const std::string& id, const std::string& at) {
        // An empty id means String has already reported it, so it is not noted. Otherwise two
        // entries without an id would also be called duplicates of each other.
        if (!id.empty() && !ids.insert(id).second) Problem(at + "/id", "duplicate id '" + id + "'");
    }

    /// A pair [least, most] under `key`, each from `min` to `max`.
    void OptRange(const json& parent, const std::string& at, const char* key, Vector2& out, float min, float max) {
        // `out` changes only when the pair as a whole is valid, so a half-read range never mixes
        // with the defaults.
        auto it = parent.find(key);
        if (it == parent.end()) return;
        const std::string here = at + "/" + key;
        Vector2 v;
        if (!it->is_array() || it->size() != 2) {
            Problem(here, "expected a range [least, most]");
        } else if (Number((*it)[0], here + "/0", v.x) && Number((*it)[1], here + "/1", v.y)) {
            // Three comparisons are enough: with least not above most, a least of at least `min`
            // and a most of at most `max` put both ends in range. Equal ends are allowed and give
            // a fixed value.
            if (v.x < min || v.y > max || v.x > v.y)
                Problem(here, fmt::format("a range from {:g} to {:g}, least first", min, max));
            else out = v;
        }
    }

    /// A number under `key` that must lie from `min` to `max`.
    void OptBounded(const json& parent, const std::string& at, const char* key, float& out, float min, float max) {
        // Read into a copy first, so that a number outside the range is reported without replacing
        // the default. This differs from OptNumber, which stores any number within kMaxNumber.
        float v = out;
        auto it = parent.find(key);
        if (it == parent.end() || !Number(*it, at + "/" + key, v)) return;
        if (v < min || v > max) Problem(at + "/" + key, fmt::format("expected a number from {:g} to {:g}", min, max));
        else out = v;
    }

    /// "left", "right" or "both" under `key` (absent: both).
    void OptSides(const json& parent, const std::string& at, const char* key, bool& left, bool& right) {
        // When the key is absent or the word unknown, both flags keep the values the caller gave
        // them. The default is thus whatever the caller starts with.
        std::string sides;
        if (!String(parent, at, key, sides, false)) return;
        if (sides == "left" || sides == "right" || sides == "both") {
            // Each side is on unless the word names the other one: "both" differs from "left" and
            // from "right", so it turns on both, while "left" gives true and false.
            left = sides != "right";
            right = sides != "left";
        } else {
            Problem(at + "/" + key, "sides are \"left\", \"right\" or \"both\"");
        }
    }

    // Names what was found, for the "expected ..., found ..." messages. The library has separate
    // types for signed, unsigned and floating numbers, and the default case covers them together.
    static std::string Kind(const json& j) {
        switch (j.type()) {
            case json::value_t::string: return "a string";
            case json::value_t::boolean: return "true or false";
            case json::value_t::array: return "a list";
            case json::value_t::object: return "an object";
            case json::value_t::null: return "null";
            default: return "a number";
        }
    }

private:
    std::vector<MapProblem>& problems_;
};

// Expects an object; ReadAll checks that first. The road is returned even when parts of it were
// reported, so that its id still exists for the lanes and scenery that name it and one mistake
// does not set off a row of false "does not exist" problems.
MapRoad ReadRoad(Reader& r, const json& j, const std::string& at) {
    MapRoad road;
    r.KnownKeys(j, at,
                {"id", "points", "sampling", "cornerRadius", "cornerSegments", "splineSubdivisions", "maxIncline",
                 "roadWidth", "dirtWidth", "roadRaiseHeight", "terrain", "terrainWidthLeft", "terrainWidthRight",
                 "background", "median"});
    r.String(j, at, "id", road.id, true);
    r.Points(j, at, "points", road.points, 2);
    std::string sampling;
    if (r.String(j, at, "sampling", sampling, false)) {
        if (sampling == "spline") road.spline = true;
        else if (sampling != "fillet") r.Problem(at + "/sampling", "sampling is \"fillet\" or \"spline\"");
    }
    // The range is tested after reading, so the default is covered by the same test. A radius out
    // of range is reported but stays in the road.
    r.OptNumber(j, at, "cornerRadius", road.cornerRadius);
    if (road.cornerRadius < 0 || road.cornerRadius > kMaxCornerRadius)
        r.Problem(at + "/cornerRadius", fmt::format("a corner radius is from 0 to {:.0f} m", kMaxCornerRadius));
    // OptInt keeps both counts from 1 to 64 whatever the text says. SampleWithinBounds multiplies
    // them by the number of points to estimate the samples, so a limit here also keeps that
    // product small.
    r.OptInt(j, at, "cornerSegments", road.cornerSegments, 1, 64);
    r.OptInt(j, at, "splineSubdivisions", road.splineSubdivisions, 1, 64);
    r.OptNumber(j, at, "maxIncline", road.maxIncline);
    r.OptNumber(j, at, "roadWidth", road.roadWidth);
    r.OptNumber(j, at, "dirtWidth", road.dirtWidth);
    r.OptNumber(j, at, "roadRaiseHeight", road.roadRaiseHeight);
    r.OptBool(j, at, "terrain", road.terrain);
    r.OptNumber(j, at, "terrainWidthLeft", road.terrainWidthLeft);
    r.OptNumber(j, at, "terrainWidthRight", road.terrainWidthRight);
    r.OptBool(j, at, "background", road.background);
    r.OptBool(j, at, "median", road.median);
    if (road.roadWidth <= 0 || road.roadWidth > kMaxRoadWidth)
        r.Problem(at + "/roadWidth", fmt::format("a road is wider than 0 m and at most {:.0f} m", kMaxRoadWidth));
    if (road.maxIncline <= 0 || road.maxIncline >= 45) r.Problem(at + "/maxIncline", "maxIncline is between 0 and 45 degrees");
    // The road tool limits the climb between samples only from three on; two must keep it themselves.
    if (road.points.size() == 2 && road.maxIncline > 0 && road.maxIncline < 45) {
        const Vector3 a = road.points[0], b = road.points[1];
        // Run is the distance on the ground and climb the angle above it: 5 m up over 50 m is
        // about 5.7 degrees. atan2 also handles a run of 0, giving 90 degrees for a vertical pair
        // and 0 for two equal points, where a division would fail.
        const float run = Vector2{b.x - a.x, b.z - a.z}.magnitude();
        const float climb = std::atan2(std::abs(b.y - a.y), run) * Mathf::Rad2Deg;
        // The hundredth of a degree absorbs float rounding, so a road built exactly at its limit
        // passes.
        if (climb > road.maxIncline + 0.01f)
            r.Problem(at + "/points", fmt::format("the road climbs {:.1f} degrees, more than its maxIncline of {:.1f}",
                                                  climb, road.maxIncline));
    }
    return road;
}

// Expects an object. The points have to be read before the wall lists, because the number of
// segments those lists are compared with comes from the accepted points.
MapTerrain ReadTerrain(Reader& r, const json& j, const std::string& at) {
    MapTerrain t;
    r.KnownKeys(j, at, {"id", "points", "stripWidth", "baseHeight", "wallLeft", "wallRight", "frontWall", "backWall"});
    r.String(j, at, "id", t.id, true);
    r.Points(j, at, "points", t.points, 2);
    r.OptNumber(j, at, "stripWidth", t.stripWidth);
    r.OptNumber(j, at, "baseHeight", t.baseHeight);
    r.OptBool(j, at, "frontWall", t.frontWall);
    r.OptBool(j, at, "backWall", t.backWall);
    // The pairs hold pointers into `t`, so one loop body fills both wall lists. A missing list is
    // fine and leaves the wall flags as they were.
    for (auto [key, list] : {std::pair{"wallLeft", &t.wallLeft}, std::pair{"wallRight", &t.wallRight}}) {
        auto it = j.find(key);
        if (it == j.end()) continue;
        std::string here = at + "/" + key;
        if (!it->is_array()) {
            r.Problem(here, "expected a list of true or false, one per segment");
            continue;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            if ((*it)[i].is_boolean()) list->push_back((*it)[i].get<bool>());
            else r.Problem(here + "/" + std::to_string(i), "expected true or false");
        }
        // Points joined in a row make one segment fewer than there are points: 4 points need 3
        // entries. The test for empty is needed because size() is unsigned and 0 - 1 would wrap to
        // a huge number.
        std::size_t segments = t.points.empty() ? 0 : t.points.size() - 1;
        if (it->size() != segments)
            r.Problem(here, fmt::format("has {} entries for {} segments", it->size(), segments));
    }
    return t;
}

// Expects an object. The steps depend on each other: height comes before the outline, since each
// corner is tested in the world at that height, and the outline comes before the gates, since a
// gate is a pair of corner indices.
MapArea ReadArea(Reader& r, const json& j, const std::string& at) {
    MapArea a;
    r.KnownKeys(j, at, {"id", "outline", "height", "gates", "fence"});
    r.String(j, at, "id", a.id, true);
    r.OptNumber(j, at, "height", a.height);
    r.OptBool(j, at, "fence", a.fence);
    r.List(j, at, "outline", [&](const json& v, const std::string& here) {
        Vector2 p;
        if (a.outline.size() < Limits::kOutlineCorners && r.Vec2(v, here, p) && r.InWorld({p.x, a.height, p.y}, here))
            a.outline.push_back(p);
    });
    // Counts accepted corners, so a triangle with one malformed corner is reported here as well.
    // Without an outline in the text the pointer names the area itself.
    if (a.outline.size() < 3) r.Problem(at + (j.contains("outline") ? "/outline" : ""), "an outline has at least 3 corners");
    // The callback above passes over corners past the limit without a word, so the excess is
    // reported here, once, from the length of the JSON list.
    if (auto it = j.find("outline"); it != j.end() && it->is_array() && it->size() > Limits::kOutlineCorners)
        r.Problem(at + "/outline", fmt::format("has {} corners; an area has at most {}", it->size(), Limits::kOutlineCorners));
    if (!a.outline.empty()) {
        // Grows a box around the corners, starting from the first one. The span is the longer side
        // of that box, not its diagonal: an outline of 300 m by 120 m spans 300 m.
        Vector2 low = a.outline[0], high = a.outline[0];
        for (Vector2 c : a.outline) {
            low = {std::min(low.x, c.x), std::min(low.y, c.y)};
            high = {std::max(high.x, c.x), std::max(high.y, c.y)};
        }
        if (const float span = std::max(high.x - low.x, high.y - low.y); span > Limits::kAreaSpan)
            r.Problem(at + "/outline",
                      fmt::format("spans {:.0f} m; an area is at most {:.0f} m across", span, Limits::kAreaSpan));
    }
    // The number of accepted corners, which the gates' indices are tested against.
    const int n = static_cast<int>(a.outline.size());
    r.List(j, at, "gates", [&](const json& g, const std::string& here) {
        if (!g.is_array() || g.size() != 2 || !g[0].is_number_integer() || !g[1].is_number_integer()) {
            r.Problem(here, "a gate is a pair of corner indices [i, j]");
            return;
        }
        int i = g[0].get<int>(), k = g[1].get<int>();
        bool inRange = i >= 0 && k >= 0 && i < n && k < n;
        // An edge joins neighbours in either order, and the last corner is joined to the first.
        // With 4 corners, [3, 0] is an edge because (3 + 1) % 4 is 0; [0, 2] is a diagonal and
        // matches neither way. The remainder is never taken with n at 0, as inRange is false then.
        bool edge = inRange && n > 0 && ((i + 1) % n == k || (k + 1) % n == i);
        if (!edge) r.Problem(here, fmt::format("[{}, {}] is not an edge of the {}-corner outline", i, k, n));
        else a.gates.emplace_back(i, k);
    });
    return a;
}

// Expects an object. The road and the next lanes are only noted as ids here. They are resolved in
// CheckWorld, because a lane may lead to one that stands further down the list.
MapLane ReadLane(Reader& r, const json& j, const std::string& at) {
    MapLane l;
    r.KnownKeys(j, at, {"id", "road", "offset", "reverse", "from", "to", "next"});
    r.String(j, at, "id", l.id, true);
    r.String(j, at, "road", l.road, true);
    r.OptNumber(j, at, "offset", l.offset);
    r.OptBool(j, at, "reverse", l.reverse);
    r.OptNumber(j, at, "from", l.from);
    r.OptNumber(j, at, "to", l.to);
    r.List(j, at, "next", [&](const json& v, const std::string& here) {
        if (v.is_string()) l.next.push_back(v.get<std::string>());
        else r.Problem(here, "expected a lane id");
    });
    return l;
}

// Checks for an object itself, unlike the other Read functions, since ReadAll calls it straight
// from the list. A wrong entry gives a default box, which is still added to the list next to its
// problem.
MapBox ReadBox(Reader& r, const json& j, const std::string& at) {
    MapBox b;
    if (!r.Object(j, at)) return b;
    r.KnownKeys(j, at, {"position", "size", "yaw"});
    r.Position(j, at, b.position);
    if (auto it = j.find("size"); it != j.end() && r.Vec3(*it, at + "/size", b.size))
        if (b.size.x <= 0 || b.size.y <= 0 || b.size.z <= 0) r.Problem(at + "/size", "a size is above 0 on every axis");
    r.OptNumber(j, at, "yaw", b.yaw);
    return b;
}

// Expects an object. Width, depth, floors and gap can only be replaced by values within their
// ranges; otherwise the row keeps its defaults.
MapBuildingRow ReadBuildingRow(Reader& r, const json& j, const std::string& at) {
    MapBuildingRow row;
    r.KnownKeys(j, at, {"id", "start", "end", "side", "width", "depth", "floors", "gap", "style"});
    r.String(j, at, "id", row.id, true);
    for (auto [key, out] : {std::pair{"start", &row.start}, std::pair{"end", &row.end}}) {
        auto it = j.find(key);
        if (it == j.end()) r.Problem(at, std::string("missing '") + key + "'");
        else if (r.Vec3(*it, at + "/" + key, *out)) r.InWorld(*out, at + "/" + key);
    }
    // These starting values are the default for a row without "side": it stands on the right.
    // OptSides leaves them alone when the key is absent.
    bool left = false, right = true;
    r.OptSides(j, at, "side", left, right);
    if (left && right && j.contains("side")) r.Problem(at + "/side", "a row's buildings stand on one side: \"left\" or \"right\"");
    // A row has one flag for its side, so "both", reported just above, ends up as right.
    row.left = left && !right;
    r.OptRange(j, at, "width", row.width, 4.0f, 60.0f);
    r.OptRange(j, at, "depth", row.depth, 4.0f, 60.0f);
    // The floor counts go through floats because OptRange works on a Vector2. Starting from the
    // present counts keeps them when the key is absent or wrong. The way back cuts off fractions:
    // [2.5, 3.9] becomes 2 to 3 floors.
    Vector2 floors{static_cast<float>(row.floorsMin), static_cast<float>(row.floorsMax)};
    r.OptRange(j, at, "floors", floors, 1.0f, 12.0f);
    row.floorsMin = static_cast<int>(floors.x);
    row.floorsMax = static_cast<int>(floors.y);
    r.OptBounded(j, at, "gap", row.gap, 0.0f, 50.0f);
    std::string style;
    if (r.String(j, at, "style", style, false)) {
        if (style == "industrial") row.industrial = true;
        else if (style != "town") r.Problem(at + "/style", "style is \"town\" or \"industrial\"");
    }
    if ((row.end - row.start).magnitude() < 1.0f) r.Problem(at, "a row runs at least 1 m from start to end");
    return row;
}

// Expects an object. `from` and `to` are tested against the road in CheckScenery, which knows its
// sampled length. A spacing taken from the text is at least 3 m, which bounds the number of trees
// a stretch of road can ask for.
MapTreeRow ReadTreeRow(Reader& r, const json& j, const std::string& at) {
    MapTreeRow row;
    r.KnownKeys(j, at, {"road", "from", "to", "offset", "band", "spacing", "sides", "bushes", "conifers"});
    r.String(j, at, "road", row.road, true);
    r.OptNumber(j, at, "from", row.from);
    r.OptNumber(j, at, "to", row.to);
    r.OptBounded(j, at, "offset", row.offset, 0.0f, 500.0f);
    r.OptBounded(j, at, "band", row.band, 0.0f, 200.0f);
    r.OptBounded(j, at, "spacing", row.spacing, 3.0f, 500.0f);
    r.OptSides(j, at, "sides", row.leftSide, row.rightSide);
    r.OptBounded(j, at, "bushes", row.bushes, 0.0f, 1.0f);
    r.OptBounded(j, at, "conifers", row.conifers, 0.0f, 1.0f);
    return row;
}

// Expects an object. The sign is returned even with an unknown kind or a bad position, and then
// keeps what MapSign starts with. A limit is checked whenever it is present, whatever the kind.
MapSign ReadSign(Reader& r, const json& j, const std::string& at) {
    MapSign sign;
    r.KnownKeys(j, at, {"kind", "limit", "position", "yaw"});
    std::string kind;
    if (r.String(j, at, "kind", kind, true)) {
        static const std::pair<const char*, SignKind> kinds[] = {{"stop", SignKind::Stop},
                                                                 {"giveWay", SignKind::GiveWay},
                                                                 {"speed", SignKind::Speed},
                                                                 {"left", SignKind::DirectionLeft},
                                                                 {"right", SignKind::DirectionRight}};
        auto it = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return kind == k.first; });
        if (it == std::end(kinds))
            r.Problem(at + "/kind", "a sign is \"stop\", \"giveWay\", \"speed\", \"left\" or \"right\"");
        else sign.kind = it->second;
    }
    if (auto it = j.find("limit"); it != j.end()) {
        // Held as long long so that the value is looked up at full width; narrowing to int comes
        // only after a match.
        const std::set<long long> limits{30, 40, 50, 60, 80};
        if (!it->is_number_integer() || !limits.count(it->get<long long>()))
            r.Problem(at + "/limit", "a speed limit is 30, 40, 50, 60 or 80");
        else sign.limit = it->get<int>();
    }
    r.Position(j, at, sign.pose.position);
    r.OptNumber(j, at, "yaw", sign.pose.yaw);
    return sign;
}

MapHills ReadHills(Reader& r, const json& j, const std::string& at) {
    MapHills hills;
    r.KnownKeys(j, at, {"road", "sides", "height", "depth"});
    r.String(j, at, "road", hills.road, true);
    r.OptSides(j, at, "sides", hills.leftSide, hills.rightSide);
    r.OptRange(j, at, "height", hills.height, 0.0f, 1000.0f);
    r.OptBounded(j, at, "depth", hills.depth, 20.0f, 2000.0f);
    return hills;
}

// Scenery is optional: without the key `scenery` stays as the caller made it. Lists are read in a
// fixed order whatever the order in the text, and nothing is compared with the roads yet, which is
// left to CheckScenery.
void ReadScenery(Reader& r, const json& root, MapScenery& scenery) {
    auto it = root.find("scenery");
    if (it == root.end() || !r.Object(*it, "/scenery")) return;
    const json& j = *it;
    const std::string at = "/scenery";
    r.KnownKeys(j, at, {"seed", "buildings", "trees", "signs", "parkedCars", "hills"});
    if (auto seed = j.find("seed"); seed != j.end()) {
        // The bounds are those of uint32_t, tested on the wider type so that the cast below cannot
        // change the number.
        if (!seed->is_number_integer() || seed->get<long long>() < 0 || seed->get<long long>() > 0xFFFFFFFFll)
            r.Problem(at + "/seed", "a seed is a whole number from 0 to 4294967295");
        else scenery.seed = static_cast<uint32_t>(seed->get<long long>());
    }
    // Ids need to be unique among building rows only; the other scenery lists read here have no
    // ids.
    std::set<std::string> rowIds;
    r.List(j, at, "buildings", [&](const json& e, const std::string& here) {
        if (!r.Object(e, here)) return;
        scenery.buildings.push_back(ReadBuildingRow(r, e, here));
        r.Id(rowIds, scenery.buildings.back().id, here);
    });
    r.List(j, at, "trees", [&](const json& e, const std::string& here) {
        if (r.Object(e, here)) scenery.trees.push_back(ReadTreeRow(r, e, here));
    });
    r.List(j, at, "signs", [&](const json& e, const std::string& here) {
        if (r.Object(e, here)) scenery.signs.push_back(ReadSign(r, e, here));
    });
    r.List(j, at, "parkedCars", [&](const json& e, const std::string& here) {
        MapPose p;
        if (r.Pose(e, here, p)) scenery.parkedCars.push_back(p);
    });
    r.List(j, at, "hills", [&](const json& e, const std::string& here) {
        if (r.Object(e, here)) scenery.hills.push_back(ReadHills(r, e, here));
    });
}

// Fills the description section by section and never stops at a problem, so even a wrong format
// number is followed by the rest of the checks. Only what can be judged locally is judged here,
// along with duplicate ids and GPS links; CheckWorld does the rest and must run afterwards.
void ReadAll(Reader& r, const json& root, MapDescription& map) {
    const std::string top;
    r.KnownKeys(root, top,
                {"format", "name", "spawns", "roads", "terrain", "areas", "lanes", "gps", "destinations", "cranes",
                 "mud", "crosswalks", "billboards", "cinematic", "streetLamps", "crossroads", "scenery"});
    auto format = root.find("format");
    if (format == root.end()) r.Problem(top, "missing 'format'");
    else if (!format->is_number_integer() || format->get<int>() != kFormat)
        r.Problem("/format", fmt::format("this game reads format {}", kFormat));
    r.String(root, top, "name", map.name, true);

    auto spawns = root.find("spawns");
    if (spawns == root.end()) {
        r.Problem(top, "missing 'spawns'");
    } else if (r.Object(*spawns, "/spawns")) {
        r.KnownKeys(*spawns, "/spawns", {"offline", "online"});
        if (auto off = spawns->find("offline"); off != spawns->end()) r.Pose(*off, "/spawns/offline", map.offlineSpawn);
        else r.Problem("/spawns", "missing the 'offline' spawn point");
        // A spawn point with a bad position is left out, so the count below is of usable ones: 10
        // listed with one malformed gives both the malformed position and "has 9".
        r.List(*spawns, "/spawns", "online", [&](const json& j, const std::string& at) {
            MapPose p;
            if (r.Pose(j, at, p)) map.onlineSpawns.push_back(p);
        });
        if (map.onlineSpawns.size() < static_cast<std::size_t>(kOnlineSpawns))
            r.Problem(spawns->contains("online") ? "/spawns/online" : "/spawns",
                      fmt::format("needs at least {} online spawn points, has {}", kOnlineSpawns, map.onlineSpawns.size()));
    }

    // One set for each kind, so a road and an area may share an id while two roads may not.
    std::set<std::string> roadIds, terrainIds, areaIds, laneIds, nodeIds, crossIds;
    r.List(root, top, "roads", [&](const json& j, const std::string& at) {
        if (!r.Object(j, at)) return;
        map.roads.push_back(ReadRoad(r, j, at));
        r.Id(roadIds, map.roads.back().id, at);
    });
    if (map.roads.empty()) r.Problem(root.contains("roads") ? "/roads" : top, "a map has at least one road");
    r.List(root, top, "terrain", [&](const json& j, const std::string& at) {
        if (!r.Object(j, at)) return;
        map.terrain.push_back(ReadTerrain(r, j, at));
        r.Id(terrainIds, map.terrain.back().id, at);
    });
    r.List(root, top, "areas", [&](const json& j, const std::string& at) {
        if (!r.Object(j, at)) return;
        map.areas.push_back(ReadArea(r, j, at));
        r.Id(areaIds, map.areas.back().id, at);
    });
    r.List(root, top, "lanes", [&](const json& j, const std::string& at) {
        if (!r.Object(j, at)) return;
        map.lanes.push_back(ReadLane(r, j, at));
        r.Id(laneIds, map.lanes.back().id, at);
    });
    // The nodes are read before the links because the links are checked against nodeIds on the
    // spot. The order of the two keys in the text does not matter, since each is looked up by
    // name.
    if (auto gps = root.find("gps"); gps != root.end() && r.Object(*gps, "/gps")) {
        r.KnownKeys(*gps, "/gps", {"nodes", "links"});
        r.List(*gps, "/gps", "nodes", [&](const json& j, const std::string& at) {
            if (!r.Object(j, at)) return;
            r.KnownKeys(j, at, {"id", "position"});
            MapGpsNode n;
            r.String(j, at, "id", n.id, true);
            r.Position(j, at, n.position);
            r.Id(nodeIds, n.id, at);
            map.gpsNodes.push_back(n);
        });
        r.List(*gps, "/gps", "links", [&](const json& j, const std::string& at) {
            if (!r.Object(j, at)) return;
            r.KnownKeys(j, at, {"from", "to", "twoWay"});
            MapGpsLink l;
            r.String(j, at, "from", l.from, true);
            r.String(j, at, "to", l.to, true);
            r.OptBool(j, at, "twoWay", l.twoWay);
            // Only ends that were read are looked up; a missing one has been reported by String.
            // The link is kept in any case.
            for (auto [key, id] : {std::pair{"from", &l.from}, std::pair{"to", &l.to}})
                if (!id->empty() && !nodeIds.count(*id))
                    r.Problem(at + "/" + key, "GPS node '" + *id + "' does not exist");
            if (!l.from.empty() && l.from == l.to) r.Problem(at, "a link joins two different nodes");
            map.gpsLinks.push_back(l);
        });
    }
    r.List(root, top, "destinations", [&](const json& j, const std::string& at) {
        if (!r.Object(j, at)) return;
        r.KnownKeys(j, at, {"name", "position", "yaw"});
        MapDestination d;
        r.String(j, at, "name", d.name, true);
        r.Position(j, at, d.pose.position);
        r.OptNumber(j, at, "yaw", d.pose.yaw);
        map.destinations.push_back(d);
    });
    // These lists have the same shape, so one loop reads them through pointers into `map`. The
    // capture `list = list` makes an ordinary variable of the structured binding, which a lambda
    // cannot capture directly before C++20.
    for (auto [key, list] : {std::pair{"cranes", &map.cranes}, std::pair{"billboards", &map.billboards},
                             std::pair{"cinematic", &map.cinematic}, std::pair{"streetLamps", &map.streetLamps}})
        r.List(root, top, key, [&, list = list](const json& j, const std::string& at) {
            MapPose p;
            if (r.Pose(j, at, p)) list->push_back(p);
        });
    for (auto [key, list] : {std::pair{"mud", &map.mud}, std::pair{"crosswalks", &map.crosswalks}})
        r.List(root, top, key, [&, list = list](const json& j, const std::string& at) { list->push_back(ReadBox(r, j, at)); });
    r.List(root, top, "crossroads", [&](const json& j, const std::string& at) {
        if (!r.Object(j, at)) return;
        r.KnownKeys(j, at, {"id", "position", "yaw"});
        MapCrossroads c;
        r.String(j, at, "id", c.id, true);
        r.Position(j, at, c.pose.position);
        r.OptNumber(j, at, "yaw", c.pose.yaw);
        r.Id(crossIds, c.id, at);
        map.crossroads.push_back(c);
    });
    ReadScenery(r, root, map.scenery);
}

// The length along a chain of points. No points or a single one give 0, as the loop starts at the
// second. Summing in double keeps the small steps of a long road from being lost to rounding.
double PathLength(const std::vector<Vector3>& s) {
    double length = 0;
    for (std::size_t k = 1; k < s.size(); ++k) length += (s[k] - s[k - 1]).magnitude();
    return length;
}

/// The distance from a point to the nearest paved edge over all roads' sampled centrelines.
float EdgeDistance(const std::vector<std::vector<Vector3>>& sampled, const std::vector<MapRoad>& roads, Vector3 p) {
    // `sampled` must hold an entry for each road at the same index, because the width comes from
    // `roads`. Infinity is what comes back when no road has any samples.
    float best = Mathf::Infinity;
    for (std::size_t r = 0; r < roads.size(); ++r) {
        const auto& s = sampled[r];
        for (std::size_t k = 1; k < s.size(); ++k)
            best = std::min(best, SegmentDistance(p, s[k - 1], s[k]) - roads[r].roadWidth / 2);
        // A lone sample has no segments, so it is measured as a segment of length 0; the loop
        // above would pass over it.
        if (s.size() == 1) best = std::min(best, SegmentDistance(p, s[0], s[0]) - roads[r].roadWidth / 2);
    }
    // On the paved surface the difference is negative and becomes 0. For a road 8 m wide, a point
    // 3 m from the centreline gives 3 - 4, so 0, and one at 10 m gives 6.
    return std::max(best, 0.0f);
}

/// Samples the roads as the builder will, and checks that what it makes of the roads and
/// areas stays within what it can build. A road that would sample to too many points is not
/// sampled at all. False when anything is too large: the distance checks are then skipped.
bool SampleWithinBounds(Reader& r, const MapDescription& map, std::vector<std::vector<Vector3>>& sampled) {
    bool fits = true;
    std::size_t samples = 0;
    double length = 0;
    // One slot per road, made up front, so indices match map.roads even when a road is skipped and
    // its slot stays empty.
    sampled.assign(map.roads.size(), {});
    // Stops as soon as the total is passed, since sampling further roads would only cost time. The
    // roads after that stay empty; the check below then sets `fits` to false, which keeps callers
    // from using them.
    for (std::size_t i = 0; i < map.roads.size() && samples <= Limits::kSampledTotal; ++i) {
        const MapRoad& road = map.roads[i];
        const std::string at = "/roads/" + std::to_string(i);
        // The bound below is plain arithmetic on the point count. A spline of 10 points with 8
        // subdivisions gives 9 * 8 + 1 = 73, and a filleted road of 10 points with 6 corner
        // segments gives 10 * 8 = 80. A spline without points needs its own case, as n - 1 would
        // wrap.
        const std::size_t n = road.points.size();
        // At most this many, before anything is made.
        const std::size_t bound = road.spline ? (n > 0 ? (n - 1) * static_cast<std::size_t>(road.splineSubdivisions) + 1 : 0)
                                              : n * static_cast<std::size_t>(road.cornerSegments + 2);
        if (bound > Limits::kSampledPerRoad) {
            r.Problem(at, fmt::format("samples to up to {} points; a road has at most {} (fewer points, corner "
                                      "segments or spline subdivisions)",
                                      bound, Limits::kSampledPerRoad));
            fits = false;
            continue;
        }
        sampled[i] = road.Sampled();
        samples += sampled[i].size();
        const double roadLength = PathLength(sampled[i]);
        length += roadLength;
        // An overlong road is reported, but its samples and length still count towards the totals,
        // so the limits for the whole map are judged on all roads sampled.
        if (roadLength > Limits::kRoadLength) {
            r.Problem(at, fmt::format("is {:.0f} m long; a road is at most {:.0f} m", roadLength, Limits::kRoadLength));
            fits = false;
        }
    }
    if (samples > Limits::kSampledTotal) {
        r.Problem("/roads", fmt::format("the roads sample to more than {} points", Limits::kSampledTotal));
        fits = false;
    }
    if (length > kRoadLengthTotal) {
        r.Problem("/roads", fmt::format("the roads are {:.0f} m long; a map has at most {:.0f} m", length,
                                        kRoadLengthTotal));
        fits = false;
    }
    // The perimeter of every fenced area, with the remainder closing the outline from the last
    // corner back to the first. An empty outline never enters the loop, so there is no remainder
    // by 0.
    double fence = 0;
    for (const MapArea& a : map.areas)
        for (std::size_t k = 0; a.fence && k < a.outline.size(); ++k)
            fence += (a.outline[(k + 1) % a.outline.size()] - a.outline[k]).magnitude();
    if (fence > Limits::kFenceLength) {
        r.Problem("/areas", fmt::format("the areas have {:.0f} m of fence; a map has at most {:.0f} m", fence,
                                        Limits::kFenceLength));
        fits = false;
    }
    return fits;
}

/// The scenery's references, its size once generated, and the placed pieces that would stand in the way.
void CheckScenery(Reader& r, const MapDescription& map, const std::vector<std::vector<Vector3>>& sampled, bool fits) {
    const MapScenery& scenery = map.scenery;
    std::map<std::string, std::size_t> roads;
    // emplace keeps the first entry of a repeated id, so a reference means the first road with
    // that name. The duplicate itself was reported while reading.
    for (std::size_t i = 0; i < map.roads.size(); ++i) roads.emplace(map.roads[i].id, i);
    // Each try along a building row moves on at least 4 m.
    double items = static_cast<double>(scenery.signs.size() + scenery.parkedCars.size());
    for (const MapBuildingRow& row : scenery.buildings) items += (row.end - row.start).magnitude() / 4.0;
    // Looks up a road and gives its length, or nothing when the caller should skip its length
    // checks. The lookup comes before the test of `fits`, so unknown roads are reported even when
    // the samples cannot be relied on. An empty id was reported by String and is passed over.
    auto roadLength = [&](const std::string& id, const std::string& at) -> std::optional<double> {
        auto it = roads.find(id);
        if (it == roads.end()) {
            if (!id.empty()) r.Problem(at + "/road", "road '" + id + "' does not exist");
            return std::nullopt;
        }
        if (!fits) return std::nullopt;
        return PathLength(sampled[it->second]);
    };
    for (std::size_t i = 0; i < scenery.trees.size(); ++i) {
        const MapTreeRow& row = scenery.trees[i];
        const std::string at = "/scenery/trees/" + std::to_string(i);
        auto length = roadLength(row.road, at);
        if (!length) continue;
        // A negative `to` stands for the end of the road.
        const double to = row.to < 0 ? *length : row.to;
        // Half a metre of slack lets a rounded length pass: on a road of 120.4 m, 120.8 is
        // accepted and 121 is not. A valid row then counts one item for each spacing begun, per
        // side: 0 to 95 m at 10 m on both sides is 10 * 2 = 20.
        if (row.from < 0 || to > *length + 0.5 || row.from >= to)
            r.Problem(at, fmt::format("trees run {:.1f}..{:.1f} m along a road of {:.1f} m", row.from, to, *length));
        else
            items += std::ceil((to - row.from) / row.spacing) * ((row.leftSide ? 1 : 0) + (row.rightSide ? 1 : 0));
    }
    // Metres of road side rather than of road: hills on both sides of a 1500 m road count as 3000
    // m.
    double hillSides = 0;
    for (std::size_t i = 0; i < scenery.hills.size(); ++i) {
        const MapHills& hills = scenery.hills[i];
        if (auto length = roadLength(hills.road, "/scenery/hills/" + std::to_string(i)))
            hillSides += *length * ((hills.leftSide ? 1 : 0) + (hills.rightSide ? 1 : 0));
    }
    if (items > static_cast<double>(Limits::kSceneryItems))
        r.Problem("/scenery", fmt::format("the scenery makes up to {:.0f} pieces; a map has at most {}", items,
                                          Limits::kSceneryItems));
    if (hillSides > Limits::kHillLength)
        r.Problem("/scenery/hills", fmt::format("the hills line {:.0f} m of road side; a map has at most {:.0f} m",
                                                hillSides, Limits::kHillLength));
    // Nothing is tested for standing in the way when the build is too large or there is nothing
    // placed by hand, and the keep-out is then not constructed at all.
    if (!fits || map.roads.empty() || (scenery.signs.empty() && scenery.parkedCars.empty())) return;
    const SceneryKeepOut room(map);
    for (std::size_t i = 0; i < scenery.signs.size(); ++i)
        if (auto what = room.Blocks(scenery.signs[i].pose.position, scenery.signs[i].pose.yaw, {0.45f, 0.1f}); !what.empty())
            r.Problem("/scenery/signs/" + std::to_string(i) + "/position", "the sign stands in the room of " + what);
    for (std::size_t i = 0; i < scenery.parkedCars.size(); ++i)
        if (auto what = room.Blocks(scenery.parkedCars[i].position, scenery.parkedCars[i].yaw, {0.9f, 2.1f}); !what.empty())
            r.Problem("/scenery/parkedCars/" + std::to_string(i) + "/position", "the car stands in the room of " + what);
}

/// What can only be judged once everything is read: references, distances and the size of the build.
void CheckWorld(Reader& r, const MapDescription& map) {
    // Sampled once and shared by all the checks below. `fits` must be respected wherever `sampled`
    // is used, because some of its entries may be empty when it is false.
    std::vector<std::vector<Vector3>> sampled;
    const bool fits = SampleWithinBounds(r, map, sampled);
    CheckScenery(r, map, sampled, fits);

    std::map<std::string, std::size_t> roads;
    for (std::size_t i = 0; i < map.roads.size(); ++i) roads.emplace(map.roads[i].id, i);
    // All lane ids are gathered before any lane is checked, so `next` may name a lane that comes
    // later in the list.
    std::set<std::string> lanes;
    for (const auto& l : map.lanes) lanes.insert(l.id);
    double waypoints = 0;
    for (std::size_t i = 0; i < map.lanes.size(); ++i) {
        const MapLane& l = map.lanes[i];
        std::string at = "/lanes/" + std::to_string(i);
        auto road = roads.find(l.road);
        if (!l.road.empty() && road == roads.end()) {
            r.Problem(at + "/road", "road '" + l.road + "' does not exist");
        } else if (road != roads.end() && fits) {
            // Measured along the sampled road, after curves and incline have been applied, and not
            // between the points as written. The rules for `from` and `to` are those of the tree
            // rows: negative means to the end, with half a metre of slack. A lane of 100 m counts
            // ceil(100 / 15) + 1 = 8 waypoints.
            const double length = PathLength(sampled[road->second]);
            const double to = l.to < 0 ? length : l.to;
            if (l.from < 0 || to > length + 0.5 || l.from >= to)
                r.Problem(at, fmt::format("lane runs {:.1f}..{:.1f} m along a road of {:.1f} m", l.from, to, length));
            else
                waypoints += std::ceil((to - l.from) / kWaypointSpacing) + 1;
            // The offset is measured from the centreline, so a road 8 m wide takes lanes from -4
            // to 4 m.
            if (std::abs(l.offset) > map.roads[road->second].roadWidth / 2)
                r.Problem(at + "/offset", "the lane lies off the paved road");
        }
        for (std::size_t k = 0; k < l.next.size(); ++k)
            if (!lanes.count(l.next[k]))
                r.Problem(at + "/next/" + std::to_string(k), "lane '" + l.next[k] + "' does not exist");
    }
    if (waypoints > static_cast<double>(Limits::kWaypoints))
        r.Problem("/lanes", fmt::format("the lanes make {:.0f} waypoints; a map has at most {}", waypoints,
                                        Limits::kWaypoints));
    // Without roads there is nothing to measure from, and with incomplete samples a point beside a
    // skipped road would be called far away.
    if (map.roads.empty() || !fits) return;
    // Half widths in the order of the roads, matching `sampled` index by index.
    std::vector<float> paved;
    for (const MapRoad& road : map.roads) paved.push_back(road.roadWidth / 2);
    const RoadIndex index(sampled, paved, kNearRoad);
    // The exact distance of a far point takes every segment: only for the problems that are listed.
    std::size_t exact = Limits::kListedProblems;
    auto near = [&](Vector3 p, const std::string& at, const std::string& what) {
        // The usual case ends here, on the index alone, so a map whose points are all near a road
        // never pays for an exact distance.
        if (index.Near(p, kNearRoad)) return;
        if (exact > 0) {
            // Each exact distance uses up one of the allowance, which is as large as the number of
            // problems CheckMap lists. Past it the message gives only the limit, so thousands of
            // misplaced points do not each walk every segment.
            --exact;
            r.Problem(at, fmt::format("{} is {:.0f} m from the nearest road", what, EdgeDistance(sampled, map.roads, p)));
        } else {
            r.Problem(at, fmt::format("{} is more than {:.0f} m from the nearest road", what, kNearRoad));
        }
    };
    for (std::size_t i = 0; i < map.destinations.size(); ++i)
        near(map.destinations[i].pose.position, "/destinations/" + std::to_string(i) + "/position",
             "destination '" + map.destinations[i].name + "'");
    for (std::size_t i = 0; i < map.cranes.size(); ++i)
        near(map.cranes[i].position, "/cranes/" + std::to_string(i) + "/position", "the crane point");
    for (std::size_t i = 0; i < map.gpsNodes.size(); ++i)
        near(map.gpsNodes[i].position, "/gps/nodes/" + std::to_string(i) + "/position",
             "GPS node '" + map.gpsNodes[i].id + "'");
    near(map.offlineSpawn.position, "/spawns/offline/position", "the offline spawn point");
    for (std::size_t i = 0; i < map.onlineSpawns.size(); ++i)
        near(map.onlineSpawns[i].position, "/spawns/online/" + std::to_string(i) + "/position", "the spawn point");
}

}  // namespace

// The incline limit works on the finished samples in place, so it has to come after the curve is
// made. SampleWithinBounds estimates the number of samples from the same fields; a change to the
// sampling here needs its bound changed too.
std::vector<Vector3> MapRoad::Sampled() const {
    auto s = spline ? RoadTool::SampleCatmullRomSpline(points, splineSubdivisions, 1.0f)
                    : RoadTool::SamplePolylineWithFillets(points, cornerRadius, cornerSegments);
    RoadTool::ApplyInclineLimit(s, maxIncline);
    return s;
}

// Samples every road again on each call, so keep the result if it is needed more than once.
float MapDescription::RoadLength() const {
    double total = 0;
    for (const auto& road : roads) total += PathLength(road.Sampled());
    return static_cast<float>(total);
}

// Measures to the paved edge, so a point on a road gives 0 and a map without roads gives infinity.
// All roads are sampled on every call; for many points, sample once and reuse that, as CheckWorld
// does.
float MapDescription::DistanceToRoad(Vector3 point) const {
    std::vector<std::vector<Vector3>> sampled;
    for (const auto& road : roads) sampled.push_back(road.Sampled());
    return EdgeDistance(sampled, roads, point);
}

// `map` is set as soon as the text parses as JSON, even when problems follow, so a filled map
// alone does not mean a valid one: callers have to look at `problems`. The early returns leave it
// empty and set line and column themselves, since they never reach the locator.
MapCheck CheckMap(std::string_view text) {
    MapCheck check;
    if (text.size() > Limits::kFileBytes) {
        check.problems.push_back({0, 0, "", fmt::format("the description is {} bytes; a map is at most {} bytes",
                                                        text.size(), Limits::kFileBytes)});
        return check;
    }
    // Comes before the parse and works on the raw text, because the recursion it guards against
    // starts with what is done to the text afterwards.
    if (const std::size_t deep = FirstTooDeep(text, Limits::kNesting); deep != std::string_view::npos) {
        TextPlace place = PlaceOf(text, deep);
        check.problems.push_back(
            {place.line, place.column, "", fmt::format("nested deeper than {} levels", Limits::kNesting)});
        return check;
    }
    json root;
    try {
        // parse_error derives from json::exception, so its handler has to stand first; the other
        // way round the general one would take syntax errors too.
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        // The parser's offset is just past the token it stumbled on.
        TextPlace place = PlaceOf(text, e.byte > 0 ? e.byte - 1 : 0);
        std::string what = e.what();
        // The library's message starts with its own error name and position. Cutting it at "syntax
        // error" leaves the useful part, and a message without those words is kept whole.
        if (auto cut = what.find("syntax error"); cut != std::string::npos) what = what.substr(cut);
        check.problems.push_back({place.line, place.column, "", what});
        return check;
    } catch (const json::exception& e) {
        // A number too large for a double: place it by the number the message quotes.
        std::string what = e.what();
        TextPlace place{0, 0};
        std::string number;
        // The message puts the number in quotes, as in '1e999'. Requiring the last quote to lie
        // after the first rules out a message with only one. The place is the first spot where
        // those characters occur in the text.
        auto open = what.find('\''), close = what.rfind('\'');
        if (open != std::string::npos && close > open) {
            number = what.substr(open + 1, close - open - 1);
            if (auto at = text.find(number); at != std::string_view::npos) place = PlaceOf(text, at);
        }
        check.problems.push_back({place.line, place.column, "",
                                  number.empty() ? "a number is too large to be read"
                                                 : number + " is too large to be read as a number"});
        return check;
    }
    // The map is made before reading, as ReadAll fills it in place through a reference.
    check.map.emplace();
    Reader reader(check.problems);
    if (!root.is_object()) {
        reader.Problem("", "a map description is a JSON object");
    } else {
        ReadAll(reader, root, *check.map);
        CheckWorld(reader, *check.map);
    }
    // Built only now, when the text is known to parse and to stay within the nesting limit, which
    // the locator requires. For something missing the pointer names the parent, so the place is
    // that of the object lacking it.
    JsonLocator locator(text);
    for (auto& p : check.problems) {
        TextPlace place = locator.Find(p.pointer);
        p.line = place.line;
        p.column = place.column;
    }
    // Sorted into the order of the text, since the checks report by kind. The sort is stable so
    // that several problems at one place, such as two keys missing from the same object, stay in
    // the order they were found.
    std::stable_sort(check.problems.begin(), check.problems.end(), [](const MapProblem& a, const MapProblem& b) {
        return std::tie(a.line, a.column) < std::tie(b.line, b.column);
    });
    // Shortened after sorting, so the problems kept are the first in the text and not the first
    // found. The number dropped goes to `unlisted` before resize removes them.
    if (check.problems.size() > Limits::kListedProblems) {
        check.unlisted = check.problems.size() - Limits::kListedProblems;
        check.problems.resize(Limits::kListedProblems);
    }
    return check;
}

// The size limit is passed to the reader as well, so it applies while reading and not only in
// CheckMap. A file that cannot be read becomes a problem like any other, without a map or a place.
MapCheck CheckMapFile(const std::string& path) {
    FileResult read = ReadRegularFile(path, Limits::kFileBytes);
    if (!read.ok()) {
        MapCheck check;
        const bool described = read.status != FileStatus::Failed;  // "does not exist", "is a folder, ..."
        // Those texts lack a subject, so "it " is put in front: "cannot read the file: it does not
        // exist". For Failed the error text is used as it stands.
        check.problems.push_back({0, 0, "", "cannot read the file: " + std::string(described ? "it " : "") + read.error});
        return check;
    }
    return CheckMap(read.bytes);
}

// One line per listed problem in their sorted order, then a closing line with the number left out,
// so a reader knows the list was shortened. Without problems the result is empty.
std::vector<std::string> FormatProblems(const std::string& file, const MapCheck& check) {
    std::vector<std::string> lines;
    for (const auto& p : check.problems) lines.push_back(FormatProblem(file, p));
    if (check.unlisted > 0) lines.push_back(fmt::format("{}: and {} more problem(s)", file, check.unlisted));
    return lines;
}

std::string FormatProblem(const std::string& file, const MapProblem& p) {
    // Problems about the file as a whole have no line, and printing 0:0 would point nowhere.
    if (p.line == 0) return fmt::format("{}: {}", file, p.message);
    // The form compilers use, which many editors can jump to, for example "town.json:12:5:
    // /roads/0/id: duplicate id 'main'". With an empty pointer its separator is dropped too.
    return fmt::format("{}:{}:{}: {}{}{}", file, p.line, p.column, p.pointer, p.pointer.empty() ? "" : ": ", p.message);
}

}  // namespace kv
