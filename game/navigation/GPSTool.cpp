/*
 * Helps to place the route graph: finds the node nearest to a position below a root object and
 * links a new node to it, one-way or two-way by the default type.
 */
#include "game/navigation/GPSTool.h"

#include "game/navigation/NearestPoint.h"

namespace kv {

GameObject* GPSTool::GetRoot() const {
    if (!GlobalParentTarget) return gameObject();
    Transform* gps = GlobalParentTarget->transform()->Find("GPS");
    return gps ? gps->gameObject() : nullptr;
}

GPSNode* GPSTool::FindNearestNode(const Vector3& pos, const GPSNode* exclude) const {
    GameObject* root = GetRoot();
    // A parent without a "GPS" child gives no root, so the tool's own children are searched.
    if (!root) root = gameObject();
    return NearestTo(root->GetComponentsInChildren<GPSNode>(true), pos, exclude);
}

void GPSTool::AutoConnectNode(GPSNode* newNode) const {
    if (!newNode) return;
    // The new node is excluded, or it would find itself at distance zero.
    if (GPSNode* nearest = FindNearestNode(newNode->transform()->position(), newNode))
        newNode->ConnectTo(nearest, defaultConnectionType == ConnectionType::TwoWay);
}

void GPSTool::Inspect(Inspector& in) {
    in.Field("defaultConnectionType", static_cast<int>(defaultConnectionType));
    InspectFields(in, *this, inspected);
}

}  // namespace kv
