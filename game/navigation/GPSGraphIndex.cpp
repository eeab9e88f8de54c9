#include "game/navigation/GPSGraphIndex.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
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
    distance_.resize(nodes_.size(), 0.0f);
    return first;
}

namespace {
int BucketOf(unsigned long long key, unsigned long long last) {
    return key == last ? 0 : 64 - std::countl_zero(key ^ last);
}
}  // namespace

void GPSGraphIndex::Queue(unsigned long long key) {
    buckets_[BucketOf(key, lastTaken_)].push_back(key);
    ++queued_;
}

unsigned long long GPSGraphIndex::TakeLeast() {
    if (buckets_[0].empty()) {
        // The first bucket with entries: its least becomes the reference, the rest spread lower.
        int b = 1;
        while (buckets_[b].empty()) ++b;
        std::vector<unsigned long long>& from = buckets_[b];
        lastTaken_ = *std::min_element(from.begin(), from.end());
        for (unsigned long long key : from) buckets_[BucketOf(key, lastTaken_)].push_back(key);
        from.clear();
    }
    const unsigned long long key = buckets_[0].back();
    buckets_[0].pop_back();
    --queued_;
    return key;
}

bool GPSGraphIndex::Search(int start, int goal) {
    if (++search_ == 0) {
        std::fill(mark_.begin(), mark_.end(), 0u);
        search_ = 1;
    }
    // A non-negative float's bits order as the float does: the distance above, the queue order
    // below, one comparison for both.
    auto entry = [this](float distance, int slot) {
        const auto order = static_cast<unsigned long long>(queuedSlot_.size());
        queuedSlot_.push_back(slot);
        return (static_cast<unsigned long long>(std::bit_cast<std::uint32_t>(distance)) << 32) | order;
    };
    for (auto& bucket : buckets_) bucket.clear();
    lastTaken_ = 0;
    queued_ = 0;
    queuedSlot_.clear();
    Queue(entry(0.0f, start));
    mark_[static_cast<std::size_t>(start)] = search_;
    parent_[static_cast<std::size_t>(start)] = -1;
    distance_[static_cast<std::size_t>(start)] = 0.0f;
    while (queued_ > 0) {
        const unsigned long long next = TakeLeast();
        const float reached = std::bit_cast<float>(static_cast<std::uint32_t>(next >> 32));
        const int slot = queuedSlot_[static_cast<std::size_t>(next & 0xffffffffull)];
        const auto at = static_cast<std::size_t>(slot);
        if (reached > distance_[at]) continue;  // reached shorter since it was queued
        if (const int w = watch_[at]; w >= 0 && !watched_[static_cast<std::size_t>(w)]) return false;
        if (slot == goal) break;
        const int end = firstLink_[at + 1];
        for (int l = firstLink_[at]; l < end; ++l) {
            const auto to = static_cast<std::size_t>(links_[static_cast<std::size_t>(l)]);
            const float d = reached + lengths_[static_cast<std::size_t>(l)];
            if (mark_[to] == search_ && d >= distance_[to]) continue;
            mark_[to] = search_;
            parent_[to] = slot;
            distance_[to] = d;
            Queue(entry(d, static_cast<int>(to)));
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
