/*
 * Edits, tests and lists the outgoing links of a node. Linking and unlinking touch the lists of
 * both nodes, while the test and the inspector read through const access, which leaves the edit
 * count alone.
 */
#include "game/navigation/GPSNode.h"

#include <algorithm>
#include <utility>

namespace kv {

bool GPSNode::IsConnectedTo(const GPSNode* target) const {
    return std::any_of(connections.begin(), connections.end(),
                       [target](const Connection& c) { return c.targetNode.get() == target; });
}

void GPSNode::ConnectTo(GPSNode* target, bool bidirectional) {
    if (!target || target == this) return;
    // An existing link is kept as it is: a two-way call after a one-way one adds just the way
    // back.
    if (!IsConnectedTo(target)) connections.push_back({target, bidirectional});
    if (bidirectional && !target->IsConnectedTo(this)) target->connections.push_back({this, true});
}

void GPSNode::DisconnectFrom(GPSNode* target) {
    auto drop = [](ConnectionList& list, const GPSNode* node) {
        list.erase(std::remove_if(list.begin(), list.end(), [node](const Connection& c) { return c.targetNode.get() == node; }),
                   list.end());
    };
    // Non-const begin() already counts as an edit, so the graph index goes stale even when nothing
    // matches.
    drop(connections, target);
    if (target) drop(target->connections, this);
}

void GPSNode::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.BeginList("connections");
    for (const auto& c : std::as_const(connections)) {
        inspector.BeginObject("");
        inspector.Field("targetNode", c.targetNode);
        inspector.Field("bidirectional", c.bidirectional);
        inspector.EndObject();
    }
    inspector.EndList();
}

}  // namespace kv
