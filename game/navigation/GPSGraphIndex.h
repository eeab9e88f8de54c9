#pragma once
// The road graph packed for the route search: every node reachable from the starts searched so
// far gets a slot, in breadth-first order, and each slot's connections are the slots they
// reach, in connection order, with their lengths in metres, in flat arrays. A search (Dijkstra)
// then walks small arrays instead of the nodes and their links. Lengths are those of the nodes'
// positions when they were packed: the road graph is static scene data. The index is dropped on the first search after any connection
// changed or any awake node went. A node that was not awake when indexed goes unannounced: the
// search checks it when it reaches it, and on finding it gone runs again on a fresh index.
#include "game/navigation/GPSNode.h"

#include <vector>

namespace kv {

class GPSGraphIndex {
public:
    /// The shortest route in metres from `start` to `goal`; of equally long ones, the one first
    /// in queue order (connection order) wins. Empty when no chain leads there. Both must be alive.
    std::vector<GPSNode*> FindPath(GPSNode* start, GPSNode* goal);
    /// Forgets the index: the next search packs the graph anew.
    void Clear();
    /// How many times the index was started afresh: what changes to the graph cost.
    int builds() const { return builds_; }

private:
    // The slot of `start`, indexing it and everything it reaches when it has none.
    int Include(GPSNode* start);
    int Slot(GPSNode* node);
    int SlotOf(const GPSNode* node) const;
    // Fills parent_ from slot `start` until slot `goal`; false when a destroyed node was reached.
    bool Search(int start, int goal);

    bool current_ = false;              // false until started and after Clear
    unsigned buildId_ = 0;              // the stamp the indexed nodes carry
    unsigned long long linkEdits_ = 0;  // the graph's edit count when it was started
    int builds_ = 0;
    std::vector<GPSNode*> nodes_;       // by slot
    std::vector<int> watch_;            // by slot: its entry in watched_, or -1 for an awake node
    std::vector<Ref<GPSNode>> watched_; // the nodes that were not awake when indexed
    std::vector<int> firstLink_;        // slot s links to links_[firstLink_[s] .. firstLink_[s + 1])
    std::vector<int> links_;            // target slots
    std::vector<float> lengths_;        // by link: metres
    std::vector<Vector3> positions_;    // by slot, when packed
    // The search's own state, kept between searches so that a search allocates only its result.
    std::vector<unsigned> mark_;        // the search that last reached the slot
    std::vector<int> parent_;           // the slot it was reached from in that search
    std::vector<float> distance_;       // metres from the start in that search
    // The queue: (distance, when queued) packed in one number, so that equal distances leave in
    // queue order, in a radix heap (what leaves never grows smaller, as in every Dijkstra): entry
    // k sits in the bucket of the highest bit where it differs from the last one taken out.
    // queuedSlot_ names the slot of each entry by when it was queued.
    std::vector<unsigned long long> buckets_[65];
    unsigned long long lastTaken_ = 0;
    std::size_t queued_ = 0;
    std::vector<int> queuedSlot_;
    void Queue(unsigned long long key);
    unsigned long long TakeLeast();
    unsigned search_ = 0;

    static inline const PerRun<unsigned> lastBuildId_{0};  // build stamps are unique across every index
};

}  // namespace kv
