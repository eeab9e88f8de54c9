#include "game/navigation/GPSManager.h"

#include "game/navigation/NearestPoint.h"

#include <utility>
#include <vector>

namespace kv {

void GPSManager::Awake() {
    instance_ = this;
    RefreshDestinations();
    RefreshNodes();
}

void GPSManager::Start() {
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
    if (index < 0 || index >= static_cast<int>(destinationPoints.size())) return;
    currentDestinationIndex = index;
    GameObject* dest = destinationPoints[static_cast<std::size_t>(index)];
    Log::Info("GPSManager → Tujuan diubah ke index " + std::to_string(index) + ", nama: " + (dest ? dest->name() : ""));
}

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

std::vector<GPSNode*> GPSManager::FindPathByLinks(GPSNode* start, GPSNode* goal) {
    // Each search has its own number: a node carrying it was reached in this search.
    if (++searches_ == 0) ++searches_;  // 0 is an unreached node's mark
    const unsigned mark = searches_;
    auto reach = [mark](GPSNode* node, GPSNode* from) {
        node->searchMark_ = mark;
        node->searchParent_ = from;
    };
    std::vector<GPSNode*> queue{start};
    reach(start, nullptr);
    for (std::size_t head = 0; head < queue.size(); ++head) {
        GPSNode* current = queue[head];
        if (current == goal) break;
        for (const auto& c : std::as_const(current->connections)) {
            GPSNode* next = c.targetNode.get();
            if (!next || next->searchMark_ == mark) continue;
            reach(next, current);
            queue.push_back(next);
        }
    }
    if (goal->searchMark_ != mark) return {};
    std::vector<GPSNode*> path;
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
