#include "game/navigation/GPSManager.h"

#include "game/navigation/NearestPoint.h"

#include <deque>
#include <unordered_map>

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
    if (!start || !goal) return {};
    std::deque<GPSNode*> queue{start};
    std::unordered_map<GPSNode*, GPSNode*> parent{{start, nullptr}};
    while (!queue.empty()) {
        GPSNode* current = queue.front();
        queue.pop_front();
        if (current == goal) break;
        for (const auto& c : current->connections) {
            GPSNode* next = c.targetNode.get();
            if (!next || parent.contains(next)) continue;
            parent.emplace(next, current);
            queue.push_back(next);
        }
    }
    if (!parent.contains(goal)) return {};
    std::vector<GPSNode*> path;
    for (GPSNode* at = goal; at; at = parent.at(at)) path.push_back(at);
    return {path.rbegin(), path.rend()};
}

void GPSManager::Inspect(Inspector& in) {
    in.Field("Player", Player);
    in.Field("currentDestinationIndex", currentDestinationIndex);
    in.BeginList("destinationPoints");
    for (const auto& d : destinationPoints) in.Field("", d);
    in.EndList();
    in.BeginList("cranePoints");
    for (const auto& c : cranePoints) in.Field("", c);
    in.EndList();
    in.Field("nodeCount", static_cast<int>(nodes.size()));
}

}  // namespace kv
