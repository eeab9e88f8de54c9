#include "game/navigation/GPSTool.h"

namespace kv {

GameObject* GPSTool::GetRoot() const {
    if (!GlobalParentTarget) return gameObject();
    Transform* gps = GlobalParentTarget->transform()->Find("GPS");
    return gps ? gps->gameObject() : nullptr;
}

GPSNode* GPSTool::FindNearestNode(const Vector3& pos, const GPSNode* exclude) const {
    GameObject* root = GetRoot();
    if (!root) root = gameObject();
    GPSNode* best = nullptr;
    float bestDistance = 0.0f;
    for (GPSNode* node : root->GetComponentsInChildren<GPSNode>(true)) {
        if (!node || node == exclude) continue;
        float d = Vector3::Distance(node->transform()->position(), pos);
        if (!best || d < bestDistance) {
            best = node;
            bestDistance = d;
        }
    }
    return best;
}

void GPSTool::AutoConnectNode(GPSNode* newNode) const {
    if (!newNode) return;
    if (GPSNode* nearest = FindNearestNode(newNode->transform()->position(), newNode))
        newNode->ConnectTo(nearest, defaultConnectionType == ConnectionType::TwoWay);
}

void GPSTool::Inspect(Inspector& in) {
    in.Field("defaultConnectionType", static_cast<int>(defaultConnectionType));
    in.Field("editMode", editMode);
    in.Field("GlobalParentTarget", GlobalParentTarget);
}

}  // namespace kv
