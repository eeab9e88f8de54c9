#pragma once
// A node of the hand-placed route graph; its position is its object's. Each node lists its
// outgoing connections; a two-way link is a connection in each node's list.
#include "platform/engine.h"

#include <vector>

namespace kv {

class GPSNode : public Component {
public:
    struct Connection {
        Ref<GPSNode> targetNode;
        bool bidirectional = false;  ///< made as part of a two-way link (informational)
    };

    int nodeID = -1;            ///< authoring identifier
    bool isConnector = false;   ///< authoring flag
    std::vector<Connection> connections;

    /// Adds a connection to `target` unless one exists; two-way also adds the way back.
    void ConnectTo(GPSNode* target, bool bidirectional);
    /// Removes every connection between this node and `target`, both ways.
    void DisconnectFrom(GPSNode* target);
    bool IsConnectedTo(const GPSNode* target) const;

    void Inspect(Inspector& inspector) override;

private:
    // The route search's marks, kept on the node so that a search needs no map of its own.
    friend class GPSManager;
    unsigned searchMark_ = 0;          // the search that last reached this node
    GPSNode* searchParent_ = nullptr;  // the node it was reached from in that search
};

}  // namespace kv
