/*
 * Draws the way from the player's truck to the selected destination and keeps it current. A
 * request takes the nodes nearest to both, searches the graph between them and, when two or more
 * nodes come back, fills waypoints, from which the mesh and the arrows are made. Update first
 * brings the route up to date, then measures what is left of it for the label. waypoints and
 * builtFrom describe the ribbon as last built, while routeBuilt and arrived tell whether it still
 * holds. Awake makes the mesh components and the arrow folder before the first request, which
 * needs them.
 */
#include "game/navigation/GPSRoute.h"

#include "game/navigation/GPSManager.h"
#include "platform/physics.h"

#include <cmath>

namespace kv {

namespace {
GameObject* Truck() {
    GPSManager* gps = GPSManager::Instance();
    return gps ? gps->Player.get() : nullptr;
}
Vector3 Up(Vector3 p, float h) { return {p.x, p.y + h, p.z}; }
// Projects p on the line and clamps to the ends. With a at 0, b at x = 10 and p at (13, 0, 4), t
// is 1.3 clamped to 1, so the distance is 5. A segment of no length counts as the point a.
float DistanceToSegment(Vector3 p, Vector3 a, Vector3 b) {
    Vector3 ab = b - a;
    float len = ab.sqrMagnitude();
    float t = len > 0.0f ? Mathf::Clamp01(Vector3::Dot(p - a, ab) / len) : 0.0f;
    return Vector3::Distance(p, a + ab * t);
}
}  // namespace

// The side vector is the direction turned a quarter in the ground plane: heading +z with width 2
// it is (1, 0, 0), so the corners lie 1 m to each side. Points that coincide give a quad of no
// area, which still takes its four vertices. On entry index must equal the number of vertices
// already in verts.
void GPSRoute::AddQuad(Vector3 a, Vector3 b, float width, std::vector<Vector3>& verts, std::vector<int>& tris,
                       std::vector<Vector2>& uvs, int& index, float uvIndex) {
    Vector3 d = Vector3::Distance(a, b) <= 0.00001f ? Vector3::zero : (b - a).normalized();
    Vector3 s = Vector3(d.z, 0, -d.x) * (width / 2);
    verts.insert(verts.end(), {a - s, a + s, b - s, b + s});
    // Both triangles go round the same way, so their normals agree and the ribbon shows one face.
    tris.insert(tris.end(), {index, index + 2, index + 1, index + 2, index + 3, index + 1});
    uvs.insert(uvs.end(), {{0, uvIndex}, {1, uvIndex}, {0, uvIndex + 1}, {1, uvIndex + 1}});
    index += 4;
}

void GPSRoute::Awake() {
    meshFilter = gameObject()->GetOrAddComponent<MeshFilter>();
    meshRenderer = gameObject()->GetOrAddComponent<MeshRenderer>();
    if (routeMaterial) meshRenderer->SetSharedMaterial(routeMaterial);
    if (int layer = LayerMask::NameToLayer("GPS"); layer >= 0) gameObject()->SetLayer(layer);
    arrowFolder = GameObject::Create("Arrows", transform());
    if (Truck() && GetCurrentDestination()) {
        RequestPath();
        SpawnPlayerArrow();
    }
}

void GPSRoute::SpawnPlayerArrow() {
    GameObject* truck = Truck();
    if (!arrowPrefab || !truck || playerArrow) return;
    playerArrow = Instantiate(*arrowPrefab, truck->transform()->position(), Quaternion::identity,
                              arrowFolder->transform());
    playerArrow->SetName("PlayerArrow");
}

GameObject* GPSRoute::GetCurrentDestination() const {
    GPSManager* gps = GPSManager::Instance();
    if (!gps) return nullptr;
    const int i = gps->currentDestinationIndex;
    // Checked on each call, since the index and the list are public and can change apart from each
    // other.
    if (i < 0 || i >= static_cast<int>(gps->destinationPoints.size())) return nullptr;
    return gps->destinationPoints[static_cast<std::size_t>(i)];
}

void GPSRoute::RequestPath() {
    GameObject* truck = Truck();
    GameObject* dest = GetCurrentDestination();
    if (!truck || !dest) return;
    GPSManager* gps = GPSManager::Instance();
    lastDestinationPos = dest->transform()->position();
    routeBuilt = false;
    arrived = false;
    GPSNode* start = gps->GetNearestNode(truck->transform()->position());
    GPSNode* goal = gps->GetNearestNode(lastDestinationPos);
    std::vector<GPSNode*> path = GPSManager::FindPath(start, goal);
    // One node comes back when truck and goal share their nearest node, none when there is no
    // chain. routeBuilt then stays false, and UpdateRoute asks again.
    if (path.size() > 1) FindPathCallback(path);
}

void GPSRoute::FindPathCallback(const std::vector<GPSNode*>& path) {
    if (path.size() < 2) return;
    waypoints.clear();
    routeNodes.clear();
    for (GPSNode* node : path) {
        waypoints.push_back(node->transform()->position());
        routeNodes.emplace_back(node);
    }
    // Both calls read waypoints, so the list has to be complete by now.
    BuildMesh();
    SpawnRouteArrows();
    routeBuilt = true;
}

void GPSRoute::BuildMesh() {
    GameObject* truck = Truck();
    GameObject* dest = GetCurrentDestination();
    if (waypoints.size() < 2 || !truck || !meshFilter) return;
    const float h = yOffset;
    std::vector<Vector3> verts;
    std::vector<int> tris;
    std::vector<Vector2> uvs;
    const std::size_t count = waypoints.size();
    // One quad from the truck, count - 1 between the nodes and one to the goal: 3 waypoints make 4
    // quads, 16 vertices and 24 indices.
    verts.reserve((count + 1) * 4);
    tris.reserve((count + 1) * 6);
    uvs.reserve((count + 1) * 4);
    int index = 0;
    builtFrom = truck->transform()->position();
    AddQuad(Up(builtFrom, h), Up(waypoints[0], h), routeWidth, verts, tris, uvs, index, 0);
    for (std::size_t i = 0; i + 1 < count; ++i)
        AddQuad(Up(waypoints[i], h), Up(waypoints[i + 1], h), routeWidth, verts, tris, uvs, index,
                static_cast<float>(i + 1));
    Vector3 end = dest ? dest->transform()->position() : waypoints.back();
    AddQuad(Up(waypoints.back(), h), Up(end, h), routeWidth, verts, tris, uvs, index, static_cast<float>(count));
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "GPSRoute";
    mesh->SetVertices(std::move(verts));
    mesh->SetTriangles(std::move(tris));
    mesh->SetUVs(std::move(uvs));
    mesh->RecalculateNormals();
    meshFilter->SetSharedMesh(std::move(mesh));
}

void GPSRoute::SpawnRouteArrows() {
    // The last route's arrows move to the new one and only the difference is made or destroyed:
    // a long route carries thousands. Arrows of another template are all made anew.
    auto dropFrom = [this](std::size_t first) {
        for (std::size_t i = first; i < routeArrows.size(); ++i) Destroy(routeArrows[i].get());
        routeArrows.resize(first);
    };
    // Arrows destroyed elsewhere leave empty references; they go first because place() uses each
    // remaining one without a check.
    std::erase_if(routeArrows, [](const Ref<GameObject>& arrow) { return !arrow; });
    if (!arrowPrefab || arrowPrefab != arrowsMadeFrom_ || waypoints.size() < 2) dropFrom(0);
    arrowsMadeFrom_ = arrowPrefab;
    if (!arrowPrefab || waypoints.size() < 2) return;
    std::size_t placed = 0;
    auto place = [&](Vector3 at, const Quaternion& aim) {
        if (placed < routeArrows.size()) {
            routeArrows[placed]->transform()->SetPositionAndRotation(at, aim);
        } else {
            GameObject* arrow = Instantiate(*arrowPrefab, at, aim, arrowFolder->transform());
            arrow->SetName("RouteArrow");
            routeArrows.emplace_back(arrow);
        }
        ++placed;
    };
    const float h = yOffset + 0.2f;
    for (std::size_t i = 0; i + 1 < waypoints.size(); ++i) {
        Vector3 p0 = Up(waypoints[i], h);
        Vector3 p1 = Up(waypoints[i + 1], h);
        float length = Vector3::Distance(p0, p1);
        Vector3 d = length <= 0.00001f ? Vector3::zero : (p1 - p0).normalized();
        float steps = arrowSpacing > 0.0f ? length / arrowSpacing : 0.0f;
        int n = static_cast<int>(Mathf::Floor(steps));
        // A 50 m leg at 15 m spacing gives n = 3, with arrows at 0, 15 and 30 m. A leg shorter
        // than two spacings, or a spacing of zero or less, gives one arrow at the middle.
        if (n <= 1 || arrowSpacing <= 0.0f) n = 1;
        // The offset is multiplied on the right, so it turns the arrow about its own axes after
        // aiming. A leg of no length has no direction to look along and keeps the identity.
        Quaternion aim = (d == Vector3::zero ? Quaternion::identity : Quaternion::LookRotation(d, Vector3::up)) *
                         Quaternion::Euler(arrowRotationOffset.x, arrowRotationOffset.y, arrowRotationOffset.z);
        for (int j = 0; j < n; ++j) {
            float t = n == 1 ? 0.5f : Mathf::Clamp01(static_cast<float>(j) * arrowSpacing / length);
            place(p0 + (p1 - p0) * t, aim);
        }
    }
    // If the last route left 10 arrows and this one placed 7, the last 3 are destroyed here.
    dropFrom(placed);
}

bool GPSRoute::OffRoute(const Vector3& at) const {
    if (waypoints.size() < 2) return false;
    // The first stretch, from where the truck was to the first node, is route too: a truck far
    // from every node is on its ribbon right after a rebuild.
    if (DistanceToSegment(at, builtFrom, waypoints.front()) <= offRouteDistance) return false;
    for (std::size_t i = 0; i + 1 < waypoints.size(); ++i)
        if (DistanceToSegment(at, waypoints[i], waypoints[i + 1]) <= offRouteDistance) return false;
    return true;
}

std::string GPSRoute::FormatDistance(float metres) {
    // Rounds to tens of metres: 847 becomes 84.7, then 85, and shows as 850 m.
    if (metres < 1000.0f) return fmt::format("{} m", static_cast<int>(std::round(metres / 10.0f)) * 10);
    return fmt::format("{:.1f} km", metres / 1000.0f);
}

float GPSRoute::AlongRoute(const Vector3& at, const Vector3& goal) const {
    // The route's stretches in order, from where the truck was when it was built to the goal.
    std::vector<Vector3> points;
    points.reserve(waypoints.size() + 2);
    points.push_back(builtFrom);
    points.insert(points.end(), waypoints.begin(), waypoints.end());
    points.push_back(goal);
    // The stretch nearest the truck, then the rest of the way from the truck's place on it.
    std::size_t nearest = 0;
    float best = Mathf::Infinity;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        float d = DistanceToSegment(at, points[i], points[i + 1]);
        // On a tie the earlier stretch stays, so where the route meets itself the label doesn't
        // skip ahead.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    const Vector3 a = points[nearest], ab = points[nearest + 1] - a;
    const float len = ab.sqrMagnitude();
    const Vector3 on = a + ab * (len > 0.0f ? Mathf::Clamp01(Vector3::Dot(at - a, ab) / len) : 0.0f);
    // Counts the way back to the ribbon too. For a route (0, 0, 0), (0, 0, 100), (50, 0, 100) and
    // a truck at (3, 0, 40), this is 3 + 60, and the loop adds 50 for a total of 113 m.
    float left = Vector3::Distance(at, on) + Vector3::Distance(on, points[nearest + 1]);
    for (std::size_t i = nearest + 1; i + 1 < points.size(); ++i) left += Vector3::Distance(points[i], points[i + 1]);
    return left;
}

void GPSRoute::ShowDistance() {
    if (!distanceText) return;
    const bool shown = distanceLeft >= 0.0f;
    distanceText->gameObject()->SetActive(shown);
    if (shown) distanceText->SetText(FormatDistance(distanceLeft));
}

void GPSRoute::OnDisable() {
    // Update doesn't run while the component is disabled, so the label would otherwise keep its
    // last number.
    distanceLeft = -1.0f;
    ShowDistance();
}

void GPSRoute::Update() {
    GameObject* truck = Truck();
    GameObject* dest = GetCurrentDestination();
    if (!truck || !dest) return;
    // Has to come before the measuring, which depends on the routeBuilt, arrived and waypoints it
    // may change.
    UpdateRoute(truck, dest);
    distanceLeft = routeBuilt && !arrived ? AlongRoute(truck->transform()->position(), dest->transform()->position()) : -1.0f;
    ShowDistance();
}

void GPSRoute::UpdateRoute(GameObject* truck, GameObject* dest) {
    const Vector3 at = truck->transform()->position();
    const Vector3 goal = dest->transform()->position();
    if (Vector3::Distance(at, goal) <= arrivalDistance) {
        // Arrived: the ribbon ends and stays ended until the next request.
        arrived = true;
        if (meshRenderer && meshRenderer->enabled()) meshRenderer->SetEnabled(false);
        return;
    }
    if (arrived) {
        arrived = false;
        // Having left the goal's radius, the truck needs a route from where it is now; clearing
        // this makes the last line of the method request one.
        routeBuilt = false;
    }
    if (meshRenderer && !meshRenderer->enabled()) meshRenderer->SetEnabled(true);
    if (playerArrow) {
        playerArrow->transform()->SetPosition(Up(at, yOffset + 0.2f));
        Vector3 forward = truck->transform()->forward();
        playerArrow->transform()->SetRotation(
            Quaternion::LookRotation(forward, Vector3::up) *
            Quaternion::Euler(arrowRotationOffset.x, arrowRotationOffset.y, arrowRotationOffset.z));
    }
    // Moves of the destination up to 0.1 m are ignored, so slight jitter doesn't cause a new
    // search.
    if (Vector3::Distance(goal, lastDestinationPos) > 0.1f || !routeBuilt || OffRoute(at)) RequestPath();
}

void GPSRoute::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.BeginList("routeNodes");
    for (const auto& n : routeNodes) in.Field("", n);
    in.EndList();
    in.Field("quadCount", meshFilter && meshFilter->sharedMesh() ? meshFilter->sharedMesh()->vertexCount() / 4 : 0);
    in.Bind("RequestPath", this, &GPSRoute::RequestPath);
}

}  // namespace kv
