/*
 * Builds the play scene from a map description, one kind of content at a time, and works out the
 * waypoints that traffic lanes follow. BuildWorld creates one Palette and passes it to most of the
 * builders, so equal surfaces share a material. Each builder hangs its objects under a folder of
 * the world and mostly copies numbers into a tool component, which then generates the geometry.
 * Lanes and GPS nodes refer to each other by id, so both are made in full before they are linked.
 * Those lookups throw on an unknown id, which is why the description has to pass CheckMap first,
 * as LoadFirstMap has it do.
 */
#include "game/cameras/CinematicNode.h"
#include "content/world/MapBuilder.h"

#include "content/shapes/MeshShapes.h"
#include "content/world/Assets.h"
#include "content/world/Crossroads.h"
#include "content/world/SceneryBuilder.h"
#include "game/navigation/GPSNode.h"
#include "game/traffic/TrafficNode.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "tools/world/POITool.h"
#include "tools/world/RoadTool.h"
#include "tools/world/TerrainTool.h"

#include <map>

namespace kv {

namespace {

// The gap before the road-end side of a lane may be shorter, since LaneWaypoints adds the exact
// end point.
constexpr float kWaypointSpacing = 15.0f;  ///< m between a lane's waypoints

// Makes a new material at each call; sharing comes from keeping the result in Palette, not from
// the name.
std::shared_ptr<Material> Paint(const char* name, Color color) {
    auto m = std::make_shared<Material>(ShaderKind::Standard, name);
    m->SetColor(color);
    return m;
}

/// The shared advertising material "ads" with its poster (a downloaded picture may repaint it);
/// a plain board where the resources do not hold it.
std::shared_ptr<Material> BoardMaterial() {
    // The cast drops const without copying, so the boards hold the very material the resources
    // hold and a repaint of it reaches them.
    if (auto ads = Resources::Load<Material>("ads")) return std::const_pointer_cast<Material>(ads);
    return Paint("ads", {0.95f, 0.95f, 0.95f, 1});
}

/// The surfaces of the world, one shared material each.
struct Palette {
    std::shared_ptr<Material> road = Paint("Road", {0.22f, 0.22f, 0.24f, 1});
    std::shared_ptr<Material> dirt = Paint("Dirt", {0.45f, 0.36f, 0.25f, 1});
    std::shared_ptr<Material> grass = Paint("Grass", {0.32f, 0.52f, 0.25f, 1});
    std::shared_ptr<Material> hills = Paint("Hills", {0.40f, 0.50f, 0.42f, 1});
    std::shared_ptr<Material> concrete = Paint("Concrete", {0.70f, 0.70f, 0.68f, 1});
    std::shared_ptr<Material> yard = Paint("Yard", {0.55f, 0.55f, 0.52f, 1});
    std::shared_ptr<Material> fence = Paint("Fence", {0.80f, 0.80f, 0.82f, 1});
    std::shared_ptr<Material> mud = Paint("Mud", {0.30f, 0.22f, 0.14f, 1});
    std::shared_ptr<Material> pole = Paint("Pole", {0.30f, 0.30f, 0.32f, 1});
    std::shared_ptr<Material> board = BoardMaterial();
    std::shared_ptr<Material> red = Paint("Lamp", {0.8f, 0.1f, 0.1f, 1});
    std::shared_ptr<Material> green = Paint("Lamp", {0.1f, 0.8f, 0.2f, 1});
};

GameObject* Folder(const char* name, Transform* parent) { return GameObject::Create(name, parent); }

// Sets the pose in world space, so a map position holds whatever the parent's own pose is.
void Place(GameObject* go, Vector3 position, float yaw) {
    go->transform()->SetPositionAndRotation(position, Quaternion::Euler(0, yaw, 0));
}

/// A box that is seen and collides.
GameObject* Solid(const std::string& name, Transform* parent, Vector3 size, Vector3 localPos,
                  const std::shared_ptr<Material>& material, bool collides = true) {
    // The box is centred on `localPos`, so a piece standing on the ground needs half its height as
    // y: the fence panel, 1.2 high, is placed at 0.6.
    auto* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(localPos);
    go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateBox(size));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    if (collides) go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
}

/// A roadside billboard's steelwork, one mesh: two legs, the frame behind the picture, the
/// walkway under it and three lamps over it. The picture faces +z.
std::shared_ptr<Mesh> BillboardStructure() {
    // Heights count from the billboard's foot: a leg 7.4 high centred at 3.7 runs from 0 to 7.4.
    MeshKit kit(1);
    for (float x : {-2.6f, 2.6f}) {
        kit.AddBox(0, {x, 3.7f, -0.35f}, {0.35f, 7.4f, 0.35f});     // leg
        kit.AddBox(0, {x, 4.6f, 0.1f}, {0.12f, 0.12f, 0.9f});       // walkway bracket
    }
    // At 8.5 by 4.5 around the same centre as the 8 by 4 picture, the frame shows a border of 0.25
    // m on each side.
    kit.AddBox(0, {0, 7, -0.15f}, {8.5f, 4.5f, 0.25f});              // frame
    kit.AddBox(0, {0, 4.7f, 0.4f}, {8.4f, 0.08f, 0.8f});             // walkway
    for (float x : {-2.7f, 0.0f, 2.7f}) {
        kit.AddBox(0, {x, 9.35f, 0.35f}, {0.08f, 0.08f, 0.9f});      // lamp arm
        kit.AddBox(0, {x, 9.3f, 0.8f}, {0.6f, 0.14f, 0.3f});         // lamp head
    }
    return kit.Bake("BillboardStructure");
}

/// The billboard under `parent`: its steelwork, which the legs make solid, and "Board", the
/// picture whose material the banner replaces (BillboardManager).
void BuildBillboard(Transform* parent, const std::shared_ptr<Mesh>& structure, const Palette& paint) {
    auto* steel = AddMeshObject("Structure", parent, structure, {paint.pole});
    // These boxes repeat the leg sizes and positions of BillboardStructure; change both together,
    // or vehicles will hit something other than the legs they see.
    for (float x : {-2.6f, 2.6f}) {
        auto* leg = steel->AddComponent<BoxCollider>();
        leg->SetCenter({x, 3.7f, -0.35f});
        leg->SetSize({0.35f, 7.4f, 0.35f});
    }
    // Without a collider, as only the two legs stop anything.
    Solid("Board", parent, {8, 4, 0.06f}, {0, 7, 0}, paint.board, false);
}

void BuildRoads(const MapDescription& map, Transform* parent, const Palette& paint) {
    for (const MapRoad& r : map.roads) {
        auto* go = GameObject::Create("Road_" + r.id, parent);
        auto* tool = go->AddComponent<RoadTool>();
        // Both sampling modes get their settings below, whichever one the road uses.
        tool->samplingMode = r.spline ? PathSampling::CatmullRom : PathSampling::CornerFillet;
        tool->cornerRadius = r.cornerRadius;
        tool->cornerSegments = r.cornerSegments;
        tool->splineSubdivisions = r.splineSubdivisions;
        tool->maxIncline = r.maxIncline;
        tool->roadWidth = r.roadWidth;
        tool->dirtWidth = r.dirtWidth;
        tool->roadRaiseHeight = r.roadRaiseHeight;
        tool->generateTerrain = r.terrain;
        tool->terrainWidthLeft = r.terrainWidthLeft;
        tool->terrainWidthRight = r.terrainWidthRight;
        tool->generateBackground = r.background;
        tool->generateMedian = r.median;
        tool->roadMaterial = paint.road;
        tool->dirtMaterial = paint.dirt;
        tool->terrainMaterial = paint.grass;
        tool->backgroundMaterial = paint.hills;
        tool->medianMaterial = paint.concrete;
        // The order of the control points is the direction of the road, and a lane's `from`, `to`
        // and side are measured along it.
        for (std::size_t i = 0; i < r.points.size(); ++i) {
            auto* p = GameObject::Create("Point" + std::to_string(i), go->transform());
            p->transform()->SetPosition(r.points[i]);
            tool->controlPoints.push_back(p->transform());
        }
        // Comes last because it works from the settings, materials and control points filled in
        // above.
        tool->GenerateRoad();
    }
}

void BuildTerrain(const MapDescription& map, Transform* parent, const Palette& paint) {
    for (const MapTerrain& t : map.terrain) {
        auto* go = GameObject::Create("Terrain_" + t.id, parent);
        auto* tool = go->AddComponent<TerrainTool>();
        tool->controlPoints = t.points;
        tool->stripWidth = t.stripWidth;
        tool->baseHeight = t.baseHeight;
        tool->generateFrontWall = t.frontWall;
        tool->generateBackWall = t.backWall;
        // Needs the control points and must run before the description's own lists are put in, so
        // that they are not overwritten by the tool's.
        tool->UpdateWallToggleList();
        // An empty list in the map means no choice was made and leaves the toggles as the tool set
        // them; the same goes for the right side.
        if (!t.wallLeft.empty()) tool->wallLeftEnabled = t.wallLeft;
        if (!t.wallRight.empty()) tool->wallRightEnabled = t.wallRight;
        tool->terrainMaterial = paint.grass;
        tool->wallMaterial = paint.hills;
        tool->GenerateMeshTerrain();
        // A negative index means the project has no such layer; the object then stays on the layer
        // it was created with.
        if (int layer = LayerMask::NameToLayer("Terrain"); layer >= 0) go->SetLayer(layer);
    }
}

void BuildAreas(const MapDescription& map, GameObject* world, const Palette& paint) {
    // One tool on the world object serves all areas in turn, so whatever differs between areas has
    // to be set again in each pass of the loop.
    auto* tool = world->AddComponent<POITool>();
    tool->material = paint.yard;
    // Copied so that the template's function owns a share of the material; the palette is a local
    // of BuildWorld and is gone once the build ends.
    auto fenceMaterial = paint.fence;
    tool->fencePrefab = MakeTemplate("FencePiece", [fenceMaterial] {
        auto* piece = GameObject::Create("FencePiece");
        Solid("Panel", piece->transform(), {2.0f, 1.2f, 0.08f}, {0, 0.6f, 0}, fenceMaterial);
        return piece;
    });
    GameObject* folder = tool->GetOrCreateCategoryFolder();
    for (std::size_t k = 0; k < map.areas.size(); ++k) {
        const MapArea& a = map.areas[k];
        auto* group = GameObject::Create(POITool::GROUP_PREFIX + std::to_string(k), folder->transform());
        // The area's height is carried by its group, while the outline points below keep y at 0.
        group->transform()->SetPosition({0, a.height, 0});
        tool->currentPOI = group;
        // Without this the outline of the previous area would run on into this one.
        tool->controlPoints.clear();
        // The outline is a plan view: its second coordinate becomes z.
        for (Vector2 c : a.outline) tool->controlPoints.push_back({c.x, 0, c.y});
        tool->gateEdges = a.gates;
        tool->useFence = a.fence;
        tool->UpdateMesh();
        // Runs after UpdateMesh, with the group's "Fence" child as the place for the pieces.
        tool->GenerateFence(group->transform()->Find("Fence"));
    }
    // The tool stays on the world object after the build, so it is not left pointing at the last
    // area.
    tool->currentPOI = nullptr;
}

void BuildLanes(const MapDescription& map, Transform* parent) {
    std::map<std::string, const MapRoad*> roads;
    // Pointers into the description's own list, good only while `map` is alive and its roads are
    // not moved; they are used just within this function.
    for (const auto& r : map.roads) roads[r.id] = &r;
    std::map<std::string, TrafficPath*> paths;
    // The first pass only creates the paths. `at` throws if a lane names a road that does not
    // exist.
    for (const MapLane& l : map.lanes) paths[l.id] = CreateTrafficPath("Lane_" + l.id, parent, LaneWaypoints(*roads.at(l.road), l));
    // A second pass, because a lane may lead into one listed after it, or back to itself through a
    // ring of lanes.
    for (const MapLane& l : map.lanes)
        for (const std::string& next : l.next) paths[l.id]->nextPaths.push_back(paths.at(next));
}

void BuildGps(const MapDescription& map, Transform* parent) {
    std::map<std::string, GPSNode*> nodes;
    int id = 0;
    for (const MapGpsNode& n : map.gpsNodes) {
        auto* go = GameObject::Create("Node_" + n.id, parent);
        go->transform()->SetPosition(n.position);
        if (int layer = LayerMask::NameToLayer("GPS"); layer >= 0) go->SetLayer(layer);
        auto* node = go->AddComponent<GPSNode>();
        // Ids follow the order of the description from 0, so moving a node in the map renumbers
        // those after it.
        node->nodeID = id++;
        nodes[n.id] = node;
    }
    // Links wait until all nodes exist, since either end may be listed later.
    for (const MapGpsLink& l : map.gpsLinks) nodes.at(l.from)->ConnectTo(nodes.at(l.to), l.twoWay);
}

void BuildPoints(const MapDescription& map, Transform* world, const Palette& paint) {
    auto* destinations = Folder("Destinations", world);
    for (const MapDestination& d : map.destinations) {
        auto* go = GameObject::Create(d.name, destinations->transform());
        go->SetTag("Teleport");
        Place(go, d.pose.position, d.pose.yaw);
    }
    auto* cranes = Folder("Cranes", world);
    for (std::size_t i = 0; i < map.cranes.size(); ++i) {
        auto* go = GameObject::Create("Crane" + std::to_string(i), cranes->transform());
        go->SetTag("Crane");
        Place(go, map.cranes[i].position, map.cranes[i].yaw);
        // The tower stands 6 m to the side of the crane's tagged origin and reaches from the
        // ground to 18 m.
        Solid("Tower", go->transform(), {1.5f, 18, 1.5f}, {6, 9, 0}, paint.pole);
        // The jib is 20 m long and centred at z = 6, so it spans z from -4 to 16 at the tower's
        // top; it is only drawn.
        Solid("Jib", go->transform(), {1, 1, 20}, {6, 18, 6}, paint.pole, false);
    }
    auto* mud = Folder("Mud", world);
    for (std::size_t i = 0; i < map.mud.size(); ++i) {
        const MapBox& b = map.mud[i];
        auto* go = GameObject::Create("Mud" + std::to_string(i), mud->transform());
        go->SetTag("Mud");
        Place(go, b.position, b.yaw);
        // First of two colliders on this object: the trigger volume. Raising its centre by half
        // the height puts its bottom at the map position, so a box 2 m high covers 0 to 2.
        auto* trigger = go->AddComponent<BoxCollider>();
        trigger->SetSize(b.size);
        trigger->SetCenter({0, b.size.y / 2, 0});
        trigger->SetIsTrigger(true);
        // The muddy stretch itself: a thin slab on the road that the wheels roll on. Its collider
        // sits on the tagged object, so a wheel's ground contact tells mud from road.
        const Vector3 slab{b.size.x, 0.02f, b.size.z}, slabAt{0, 0.26f, 0};
        // Only the visible slab. It is an untagged child, so its collider is left out and added to
        // the tagged parent instead. Centred at 0.26 and 0.02 thick, it lies from 0.25 to 0.27
        // above the map position.
        Solid("Ground", go->transform(), slab, slabAt, paint.mud, false);
        auto* ground = go->AddComponent<BoxCollider>();
        ground->SetSize(slab);
        ground->SetCenter(slabAt);
    }
    auto* crosswalks = Folder("Crosswalks", world);
    for (std::size_t i = 0; i < map.crosswalks.size(); ++i) {
        const MapBox& b = map.crosswalks[i];
        auto* go = GameObject::Create("Crosswalk" + std::to_string(i), crosswalks->transform());
        go->SetTag("Crosswalk");
        Place(go, b.position, b.yaw);
        // A trigger alone: it detects what enters without stopping it, and nothing is drawn here.
        auto* trigger = go->AddComponent<BoxCollider>();
        trigger->SetSize(b.size);
        trigger->SetCenter({0, b.size.y / 2, 0});
        trigger->SetIsTrigger(true);
    }
    auto* billboards = Folder("Billboards", world);
    // Baked once and shared by all billboards, so more boards add no more meshes.
    const auto structure = BillboardStructure();
    for (std::size_t i = 0; i < map.billboards.size(); ++i) {
        auto* go = GameObject::Create("Billboard" + std::to_string(i), billboards->transform());
        Place(go, map.billboards[i].position, map.billboards[i].yaw);
        BuildBillboard(go->transform(), structure, paint);
    }
    auto* cinematic = Folder("Cinematic", world);
    for (std::size_t i = 0; i < map.cinematic.size(); ++i) {
        // Numbered by the node from the second word of its name.
        auto* go = GameObject::Create("CinematicPoint " + std::to_string(i), cinematic->transform());
        go->SetTag("Cinematic");
        go->AddComponent<CinematicNode>();
        Place(go, map.cinematic[i].position, map.cinematic[i].yaw);
    }
    auto* lamps = Folder("StreetLamps", world);
    for (std::size_t i = 0; i < map.streetLamps.size(); ++i) {
        auto* go = GameObject::Create("StreetLamp" + std::to_string(i), lamps->transform());
        Place(go, map.streetLamps[i].position, map.streetLamps[i].yaw);
        Solid("Pole", go->transform(), {0.25f, 7, 0.25f}, {0, 3.5f, 0}, paint.pole);
        auto* light = GameObject::Create("Light", go->transform());
        // At the top of the 7 m pole, whose centre is at 3.5.
        light->transform()->SetLocalPosition({0, 7, 0});
        auto* l = light->AddComponent<Light>();
        l->type = LightType::Point;
        l->range = 18;
        l->SetEnabled(false);  // the night-light schedule switches them on
    }
    auto* crossroads = Folder("Crossroads", world);
    for (const MapCrossroads& c : map.crossroads) BuildCrossroads(c, crossroads->transform(), {paint.pole, paint.red, paint.green});
}

}  // namespace

std::vector<Vector3> LaneWaypoints(const MapRoad& road, const MapLane& lane) {
    const std::vector<Vector3> s = road.Sampled();
    std::vector<Vector3> out;
    // A line needs two samples to have a direction; with fewer the lane gets no waypoints.
    if (s.size() < 2) return out;
    // Distances in double and waypoints by count: a float sum stops growing past 2^24 steps of its size.
    std::vector<double> at(s.size(), 0.0);
    // `at[i]` is the distance along the road from its start to sample i.
    for (std::size_t i = 1; i < s.size(); ++i) at[i] = at[i - 1] + (s[i] - s[i - 1]).magnitude();
    const double length = at.back();
    // Limits outside the road are pulled in to its ends.
    const double from = std::clamp(static_cast<double>(lane.from), 0.0, length);
    // A negative `to` means up to the road's end. Otherwise it is held at `from` or beyond, which
    // keeps the length below from going negative before it is cast to an unsigned count.
    const double to = lane.to < 0 ? length : std::clamp(static_cast<double>(lane.to), from, length);
    std::size_t k = 1;  // the segment of the last point asked for; the points come in order
    auto pointAt = [&](double dist) {
        while (k + 1 < s.size() && at[k] < dist) ++k;
        // Two samples on the same spot would give a span of 0; the small minimum avoids dividing
        // by it.
        const double span = std::max(at[k] - at[k - 1], 0.0001);
        // With samples at 0, 10 and 30 m, a distance of 15 falls in the second segment, a quarter
        // of the way: (15 - 10) / 20.
        const Vector3 p = Vector3::Lerp(s[k - 1], s[k], static_cast<float>((dist - at[k - 1]) / span));
        Vector3 d = s[k] - s[k - 1];
        // Flattened so that the sideways offset stays level and keeps its full width on a slope.
        d.y = 0;
        d = d.normalized();
        // For a heading of +z this gives +x, so a positive offset lies to the right of the road's
        // direction and a negative one to the left.
        const Vector3 right{d.z, 0, -d.x};
        return p + right * lane.offset + Vector3::up * road.roadRaiseHeight;
    };
    // For 40 m this is 3 steps, at 0, 15 and 30, and the end point follows at 40. For 45 m it is
    // also 3, so the end is not added twice. A length of 0 leaves the end point alone.
    const auto steps = static_cast<std::size_t>(std::ceil((to - from) / kWaypointSpacing));
    for (std::size_t i = 0; i < steps; ++i) out.push_back(pointAt(from + static_cast<double>(i) * kWaypointSpacing));
    out.push_back(pointAt(to));
    // Reversed only after the offsets are applied, so a lane's side is always that of the road's
    // direction, not of the driver's; the short gap then comes first.
    if (lane.reverse) std::reverse(out.begin(), out.end());
    return out;
}

GameObject* BuildWorld(const MapDescription& map) {
    const Palette paint;
    auto* world = GameObject::Create("World");
    BuildRoads(map, Folder("Roads", world->transform())->transform(), paint);
    BuildTerrain(map, Folder("Terrain", world->transform())->transform(), paint);
    // Takes the world object itself, because the area tool is added to it as a component.
    BuildAreas(map, world, paint);
    BuildLanes(map, Folder("Traffic", world->transform())->transform());
    BuildGps(map, Folder("GPS", world->transform())->transform());
    BuildPoints(map, world->transform(), paint);
    BuildScenery(map, world->transform());
    return world;
}

std::optional<MapDescription> LoadFirstMap() {
    MapCheck check = CheckMap(assets::kFirstMap);
    // The problems are logged before the result is judged, so they show even when the map is then
    // refused.
    for (const auto& line : FormatProblems("first.json", check)) Log::Error("[Map] {}", line);
    if (!check.ok()) return std::nullopt;
    return std::move(check.map);
}

}  // namespace kv
