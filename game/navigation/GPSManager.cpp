/*
 * Keeps lists of the scene's destinations, cranes and road nodes, remembers the chosen destination
 * and answers route queries. Awake publishes the instance and takes a first snapshot of the scene,
 * which the Refresh methods renew. Nearest-point queries run over those lists, while FindPath
 * follows the connections between nodes: through the instance's packed index or, when there is no
 * instance, through FindPathByLinks.
 */
#include "game/navigation/GPSManager.h"

#include "game/navigation/NearestPoint.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kv {

void GPSManager::Awake() {
    instance_ = this;
    RefreshDestinations();
    RefreshNodes();
}

void GPSManager::Start() {
    // A Player assigned beforehand wins; the tag search only fills an empty field.
    if (!Player) Player = GameObject::FindWithTag("Player");
}

void GPSManager::RefreshDestinations() {
    destinationPoints.clear();
    for (GameObject* go : GameObject::FindGameObjectsWithTag("Teleport")) destinationPoints.emplace_back(go);
    cranePoints.clear();
    for (GameObject* go : GameObject::FindGameObjectsWithTag("Crane")) cranePoints.emplace_back(go);
}

void GPSManager::RefreshNodes() {
    nodes.clear();
    for (GPSNode* node : FindObjectsOfType<GPSNode>()) nodes.emplace_back(node);
}

void GPSManager::SetDestination(int index) {
    // An index out of range keeps the previous choice; with an empty list no index is accepted.
    if (index < 0 || index >= static_cast<int>(destinationPoints.size())) return;
    currentDestinationIndex = index;
    GameObject* dest = destinationPoints[static_cast<std::size_t>(index)];
    Log::Info("GPSManager → Tujuan diubah ke index " + std::to_string(index) + ", nama: " + (dest ? dest->name() : ""));
}

// Accepts only an object already in destinationPoints; for any other the choice stays as it was,
// without a log line.
void GPSManager::SetDestination(GameObject* target) {
    if (!target) return;
    for (std::size_t i = 0; i < destinationPoints.size(); ++i) {
        if (destinationPoints[i].get() != target) continue;
        currentDestinationIndex = static_cast<int>(i);
        Log::Info("GPSManager → Tujuan diubah langsung ke " + target->name());
        return;
    }
}

GPSNode* GPSManager::GetNearestNode(const Vector3& pos) const { return NearestTo(nodes, pos); }

GameObject* GPSManager::GetNearestCrane(GameObject* player) const {
    if (!player) return nullptr;
    return NearestTo(cranePoints, player->transform()->position());
}

void GPSManager::UpdateDestinationToNearestCrane() {
    if (!Player) return;
    if (GameObject* crane = GetNearestCrane(Player)) SetDestination(crane);
}

std::vector<GPSNode*> GPSManager::FindPath(GPSNode* start, GPSNode* goal) {
    if (!start || !goal || !start->alive() || !goal->alive()) return {};
    if (GPSManager* gps = Instance()) return gps->graphIndex_.FindPath(start, goal);
    return FindPathByLinks(start, goal);
}

// Dijkstra on the nodes' own search fields, measuring from their present positions. The numbered
// mark spares resetting every node before each search.
std::vector<GPSNode*> GPSManager::FindPathByLinks(GPSNode* start, GPSNode* goal) {
    // Each search has its own number: a node carrying it was reached in this search.
    if (++searches_ == 0) ++searches_;  // 0 is an unreached node's mark
    const unsigned mark = searches_;
    struct Queued {
        float distance;
        unsigned order;  // equal distances leave in queue order
        GPSNode* node;
    };
    // The standard heap keeps the greatest element on top, so the comparison is reversed to bring
    // up the nearest node.
    auto later = [](const Queued& a, const Queued& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.order > b.order;
    };
    unsigned order = 0;
    std::vector<Queued> heap{{0.0f, order++, start}};
    start->searchMark_ = mark;
    start->searchParent_ = nullptr;
    start->searchDistance_ = 0.0f;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const Queued current = heap.back();
        heap.pop_back();
        // A shorter way adds a second entry instead of changing the first. A node queued at 5 m
        // and again at 3 m has searchDistance_ 3, so the 5 m entry is dropped here.
        if (current.distance > current.node->searchDistance_) continue;
        // The goal's distance is final only once it leaves the heap; stopping when it is first
        // reached could miss a shorter way.
        if (current.node == goal) break;
        const Vector3 from = current.node->transform()->position();
        for (const auto& c : std::as_const(current.node->connections)) {
            GPSNode* next = c.targetNode.get();
            if (!next) continue;
            const float d = current.distance + Vector3::Distance(from, next->transform()->position());
            // The mark is tested first because a distance from an earlier search means nothing
            // now. The >= keeps the first found of equally long routes.
            if (next->searchMark_ == mark && d >= next->searchDistance_) continue;
            next->searchMark_ = mark;
            next->searchParent_ = current.node;
            next->searchDistance_ = d;
            heap.push_back({d, order++, next});
            std::push_heap(heap.begin(), heap.end(), later);
        }
    }
    // Without this mark the goal's parent may be left over from an earlier search and must not be
    // followed.
    if (goal->searchMark_ != mark) return {};
    std::vector<GPSNode*> path;
    // The start's null parent ends the walk; when start and goal are the same, the path is that
    // one node.
    for (GPSNode* at = goal; at; at = at->searchParent_) path.push_back(at);
    return {path.rbegin(), path.rend()};
}

void GPSManager::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.BeginList("destinationPoints");
    for (const auto& d : destinationPoints) in.Field("", d);
    in.EndList();
    in.BeginList("cranePoints");
    for (const auto& c : cranePoints) in.Field("", c);
    in.EndList();
    in.Field("nodeCount", static_cast<int>(nodes.size()));
    in.Field("graphIndexBuilds", graphIndex_.builds());
}

}  // namespace kv
