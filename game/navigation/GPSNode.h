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

    /// A node's outgoing connections: a list like any other, except that every way in that may
    /// change it (anything but a read through a const list) counts as an edit of the road graph,
    /// so the route search's index of the graph knows to rebuild. A reference into the list kept
    /// and written through after a search is the one edit it cannot see.
    class ConnectionList {
    public:
        using value_type = Connection;
        using iterator = std::vector<Connection>::iterator;
        using const_iterator = std::vector<Connection>::const_iterator;

        std::size_t size() const { return items_.size(); }
        bool empty() const { return items_.empty(); }
        const Connection& operator[](std::size_t i) const { return items_[i]; }
        const_iterator begin() const { return items_.begin(); }
        const_iterator end() const { return items_.end(); }
        const Connection& front() const { return items_.front(); }
        const Connection& back() const { return items_.back(); }

        Connection& operator[](std::size_t i) { return Edited()[i]; }
        iterator begin() { return Edited().begin(); }
        iterator end() { return Edited().end(); }
        Connection& front() { return Edited().front(); }
        Connection& back() { return Edited().back(); }
        void push_back(Connection c) { Edited().push_back(std::move(c)); }
        iterator erase(const_iterator at) { return Edited().erase(at); }
        iterator erase(const_iterator first, const_iterator last) { return Edited().erase(first, last); }
        void clear() { Edited().clear(); }

    private:
        std::vector<Connection>& Edited() {
            ++edits_;
            return items_;
        }
        std::vector<Connection> items_;
    };

    int nodeID = -1;            ///< authoring identifier
    bool isConnector = false;   ///< authoring flag
    ConnectionList connections;

    /// Adds a connection to `target` unless one exists; two-way also adds the way back.
    void ConnectTo(GPSNode* target, bool bidirectional);
    /// Removes every connection between this node and `target`, both ways.
    void DisconnectFrom(GPSNode* target);
    bool IsConnectedTo(const GPSNode* target) const;

    /// Counts every change made to any node's connections: an index of the graph built at one
    /// count is current while the count stays the same.
    static unsigned long long LinkEdits() { return edits_; }

    void Awake() override { awake_ = true; }
    /// A node going is a change to the graph too.
    void OnDestroy() override { ++edits_; }
    void Inspect(Inspector& inspector) override;

private:
    // The route search's marks, kept on the node so that a search needs no map of its own.
    friend class GPSManager;
    friend class GPSGraphIndex;
    unsigned searchMark_ = 0;          // the search that last reached this node
    GPSNode* searchParent_ = nullptr;  // the node it was reached from in that search
    float searchDistance_ = 0.0f;      // metres from the start in that search
    unsigned indexBuild_ = 0;          // the graph index build that gave this node its slot
    int indexSlot_ = -1;               // its slot in that build
    bool awake_ = false;               // once awake, its destruction is announced by OnDestroy

    static inline const PerRun<unsigned long long> edits_{0};

    static constexpr auto inspected = InspectList(
        InspectField("nodeID", &GPSNode::nodeID),
        InspectField("isConnector", &GPSNode::isConnector));
};

}  // namespace kv
