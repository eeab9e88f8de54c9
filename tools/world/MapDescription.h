#pragma once
// A map as its JSON description gives it (docs/MapFormat.md), read and checked. The play scene's
// builder makes the world from a description that reads without problems.
#include "platform/math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct MapPose {
    Vector3 position;
    float yaw = 0.0f;  ///< degrees about y
};

struct MapRoad {
    std::string id;
    std::vector<Vector3> points;
    bool spline = false;
    float cornerRadius = 8.0f;
    int cornerSegments = 4;
    int splineSubdivisions = 5;
    float maxIncline = 5.0f;
    float roadWidth = 10.0f;
    float dirtWidth = 2.0f;
    float roadRaiseHeight = 0.25f;
    bool terrain = true;
    float terrainWidthLeft = 150.0f, terrainWidthRight = 150.0f;
    bool background = true;
    bool median = false;

    /// The centreline as the road tool samples it, climb limited.
    std::vector<Vector3> Sampled() const;
};

struct MapTerrain {
    std::string id;
    std::vector<Vector3> points;
    float stripWidth = 1000.0f;
    float baseHeight = 0.0f;
    std::vector<bool> wallLeft, wallRight;
    bool frontWall = true, backWall = true;
};

struct MapArea {
    std::string id;
    std::vector<Vector2> outline;  ///< x, z
    float height = 0.0f;
    std::vector<std::pair<int, int>> gates;
    bool fence = true;
};

struct MapLane {
    std::string id;
    std::string road;
    float offset = 0.0f;  ///< metres right of the centreline
    bool reverse = false;
    float from = 0.0f;
    float to = -1.0f;  ///< negative: the road's end
    std::vector<std::string> next;
};

struct MapGpsNode {
    std::string id;
    Vector3 position;
};

struct MapGpsLink {
    std::string from, to;
    bool twoWay = true;
};

struct MapDestination {
    std::string name;
    MapPose pose;
};

struct MapBox {
    Vector3 position, size{1, 1, 1};
    float yaw = 0.0f;
};

struct MapCrossroads {
    std::string id;
    MapPose pose;
};

/// A row of generated buildings: fronts along the line from `start` to `end`, bodies on its `side`.
struct MapBuildingRow {
    std::string id;
    Vector3 start, end;
    bool left = false;            ///< bodies stand left of the line (seen from start to end), else right
    Vector2 width{8.0f, 16.0f};   ///< m along the row, least and most
    Vector2 depth{8.0f, 14.0f};   ///< m back from the line, least and most
    int floorsMin = 1, floorsMax = 3;
    float gap = 2.0f;             ///< m between neighbours
    bool industrial = false;      ///< sheds and halls with few windows (else shops and flats)
};

/// Trees and bushes planted along a road, on one side or both.
struct MapTreeRow {
    std::string road;
    float from = 0.0f, to = -1.0f;  ///< m along the road; negative: its end
    float offset = 12.0f;           ///< m from the centreline to the first trees
    float band = 10.0f;             ///< m of the planted band, outward
    float spacing = 14.0f;          ///< m between trees along the road
    bool leftSide = true, rightSide = true;
    float bushes = 0.3f;            ///< share of spots that get a bush
    float conifers = 0.3f;          ///< share of trees that are conifers
};

enum class SignKind { Stop, GiveWay, Speed, DirectionLeft, DirectionRight };

struct MapSign {
    SignKind kind = SignKind::Stop;
    int limit = 50;  ///< km/h, speed signs: 30, 40, 50, 60 or 80
    MapPose pose;    ///< the plate faces along the yaw
};

/// Rolling hills along a road's sides, beyond its terrain: the edge of the world a player sees.
struct MapHills {
    std::string road;
    bool leftSide = true, rightSide = true;
    Vector2 height{20.0f, 60.0f};  ///< m above the road, least and most
    float depth = 250.0f;          ///< m outward from the terrain's edge
};

struct MapScenery {
    uint32_t seed = 1;  ///< varies every generated shape
    std::vector<MapBuildingRow> buildings;
    std::vector<MapTreeRow> trees;
    std::vector<MapSign> signs;
    std::vector<MapPose> parkedCars;
    std::vector<MapHills> hills;
    bool empty() const {
        return buildings.empty() && trees.empty() && signs.empty() && parkedCars.empty() && hills.empty();
    }
};

struct MapDescription {
    std::string name;
    MapPose offlineSpawn;
    std::vector<MapPose> onlineSpawns;
    std::vector<MapRoad> roads;
    std::vector<MapTerrain> terrain;
    std::vector<MapArea> areas;
    std::vector<MapLane> lanes;
    std::vector<MapGpsNode> gpsNodes;
    std::vector<MapGpsLink> gpsLinks;
    std::vector<MapDestination> destinations;
    std::vector<MapPose> cranes, billboards, cinematic, streetLamps;
    std::vector<MapBox> mud, crosswalks;
    std::vector<MapCrossroads> crossroads;
    MapScenery scenery;

    /// Metres of sampled road centreline, all roads together.
    float RoadLength() const;
    /// Horizontal distance from a point to the nearest paved edge (0 on the road).
    float DistanceToRoad(Vector3 point) const;
};

struct MapProblem {
    int line = 0;
    int column = 0;
    std::string pointer;  ///< JSON pointer of the value, "" for the whole file
    std::string message;
};

/// What the checker accepts: a description within these bounds builds in bounded time and memory.
struct MapLimits {
    static constexpr std::size_t kFileBytes = 16u << 20;  ///< bytes of a description
    static constexpr int kNesting = 32;                   ///< levels of lists and objects
    static constexpr std::size_t kListedProblems = 200;   ///< problems listed; the rest are counted
    static constexpr float kWorldExtent = 25000.0f;       ///< m from the origin, along x and z
    static constexpr float kWorldHeight = 5000.0f;        ///< m above or below 0
    static constexpr std::size_t kEntries = 2048;         ///< entries of any one list (roads, lanes, lamps...)
    static constexpr std::size_t kRoadPoints = 256;       ///< control points of a road or terrain strip
    static constexpr std::size_t kSampledPerRoad = 4096;  ///< centreline samples of one road
    static constexpr std::size_t kSampledTotal = 32768;   ///< centreline samples of all roads
    static constexpr float kRoadLength = 50000.0f;        ///< m of sampled centreline per road
    static constexpr std::size_t kWaypoints = 40000;      ///< lane waypoints of the whole map
    static constexpr std::size_t kOutlineCorners = 64;    ///< corners of an area
    static constexpr float kAreaSpan = 2000.0f;           ///< m across an area, along x or z
    static constexpr float kFenceLength = 8000.0f;        ///< m of fence of all areas together (a 2 km yard all round)
    static constexpr std::size_t kSceneryItems = 20000;   ///< buildings, trees, bushes, signs and cars a map can make
    static constexpr float kHillLength = 100000.0f;       ///< m of road side with hills, all together
};

struct MapCheck {
    std::optional<MapDescription> map;  ///< set when the text parsed (even with problems)
    std::vector<MapProblem> problems;   ///< the first MapLimits::kListedProblems, in file order
    std::size_t unlisted = 0;           ///< problems found beyond those
    bool ok() const { return map && problems.empty(); }
};

/// Reads and checks a description; every problem found is listed, in file order.
MapCheck CheckMap(std::string_view text);
/// Reads a file; a file that cannot be read (missing, a folder, too large) is one problem.
MapCheck CheckMapFile(const std::string& path);

/// The "FILE:LINE:COL: POINTER: message" line of a problem.
std::string FormatProblem(const std::string& file, const MapProblem& problem);
/// Every line a check prints: its problems, then how many more there were.
std::vector<std::string> FormatProblems(const std::string& file, const MapCheck& check);

}  // namespace kv
