#include "game/navigation/GPSGraphIndex.h"

#include <algorithm>
#include <utility>

namespace kv {

void GPSGraphIndex::Clear() {
    current_ = false;
    nodes_.clear();
    watch_.clear();
    watched_.clear();
    firstLink_.clear();
    links_.clear();
    lengths_.clear();
    positions_.clear();
    mark_.clear();
    parent_.clear();
    distance_.clear();
}

int GPSGraphIndex::SlotOf(const GPSNode* node) const {
    return current_ && node->indexBuild_ == buildId_ ? node->indexSlot_ : -1;
}

int GPSGraphIndex::Slot(GPSNode* node) {
    if (node->indexBuild_ != buildId_) {
        node->indexBuild_ = buildId_;
        node->indexSlot_ = static_cast<int>(nodes_.size());
        nodes_.push_back(node);
        positions_.push_back(node->transform()->position());
        watch_.push_back(node->awake_ ? -1 : static_cast<int>(watched_.size()));
        if (!node->awake_) watched_.emplace_back(node);
    }
    return node->indexSlot_;
}

int GPSGraphIndex::Include(GPSNode* start) {
    // The nodes carry the stamp of one index at a time: another index built since took them over.
    if (!current_ || linkEdits_ != GPSNode::LinkEdits() || buildId_ != lastBuildId_) {
        Clear();
        if (++lastBuildId_ == 0) ++lastBuildId_;  // 0 is a node that was never indexed
        buildId_ = lastBuildId_;
        linkEdits_ = GPSNode::LinkEdits();
        current_ = true;
        ++builds_;
        firstLink_.push_back(0);
    }
    if (const int slot = SlotOf(start); slot >= 0) return slot;
    // Whatever a connection reaches joins the index too, so every chain of links stays inside
    // it and nodes near each other in the graph get slots near each other.
    const int first = Slot(start);
    firstLink_.pop_back();  // the end of the last slot's links, put back below
    for (std::size_t s = static_cast<std::size_t>(first); s < nodes_.size(); ++s) {
        firstLink_.push_back(static_cast<int>(links_.size()));
        for (const GPSNode::Connection& c : std::as_const(nodes_[s]->connections)) {
            GPSNode* target = c.targetNode.get();
            if (!target) continue;
            const int to = Slot(target);
            links_.push_back(to);
            lengths_.push_back(Vector3::Distance(positions_[s], positions_[static_cast<std::size_t>(to)]));
        }
    }
    firstLink_.push_back(static_cast<int>(links_.size()));
    mark_.resize(nodes_.size(), 0);
    parent_.resize(nodes_.size(), -1);
    distance_.resize(nodes_.size(), 0.0);
    return first;
}

bool GPSGraphIndex::Search(int start, int goal) {
    if (++search_ == 0) {
        std::fill(mark_.begin(), mark_.end(), 0u);
        search_ = 1;
    }
    // A min-heap on (distance, order): of two equally far entries the earlier queued leaves first.
    auto later = [](const Queued& a, const Queued& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.order > b.order;
    };
    unsigned order = 0;
    heap_.clear();
    heap_.push_back({0.0, order++, start});
    mark_[static_cast<std::size_t>(start)] = search_;
    parent_[static_cast<std::size_t>(start)] = -1;
    distance_[static_cast<std::size_t>(start)] = 0.0;
    while (!heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        const Queued next = heap_.back();
        heap_.pop_back();
        const auto at = static_cast<std::size_t>(next.slot);
        if (next.distance > distance_[at]) continue;  // reached shorter since it was queued
        if (const int w = watch_[at]; w >= 0 && !watched_[static_cast<std::size_t>(w)]) return false;
        if (next.slot == goal) break;
        const int end = firstLink_[at + 1];
        for (int l = firstLink_[at]; l < end; ++l) {
            const auto to = static_cast<std::size_t>(links_[static_cast<std::size_t>(l)]);
            const double d = next.distance + lengths_[static_cast<std::size_t>(l)];
            if (mark_[to] == search_ && d >= distance_[to]) continue;
            mark_[to] = search_;
            parent_[to] = next.slot;
            distance_[to] = d;
            heap_.push_back({d, order++, static_cast<int>(to)});
            std::push_heap(heap_.begin(), heap_.end(), later);
        }
    }
    return true;
}

std::vector<GPSNode*> GPSGraphIndex::FindPath(GPSNode* start, GPSNode* goal) {
    int from = Include(start);
    if (!Search(from, SlotOf(goal))) {
        // A node went since it was indexed: index what is left and search that.
        Clear();
        from = Include(start);
        Search(from, SlotOf(goal));
    }
    // Everything the start reaches is indexed, so a goal outside is out of reach.
    const int to = SlotOf(goal);
    if (to < 0 || mark_[static_cast<std::size_t>(to)] != search_) return {};
    std::vector<GPSNode*> path;
    for (int s = to; s >= 0; s = parent_[static_cast<std::size_t>(s)]) path.push_back(nodes_[static_cast<std::size_t>(s)]);
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace kv
