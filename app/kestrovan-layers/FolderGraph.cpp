/*
 * Keeps the include edges between folders and finds the loops in them. Tangles gives the groups
 * whose folders all reach each other; LoopThrough then searches one such group for a loop to show.
 * The maps are ordered, so the same edges give the same results.
 */
#include "app/kestrovan-layers/FolderGraph.h"

#include <algorithm>
#include <deque>
#include <functional>

namespace kv::layers {

void FolderGraph::Add(const std::string& from, const std::string& to, const Where& at) {
    if (from != to) edges_[from].emplace(to, at);
}

std::vector<std::set<std::string>> FolderGraph::Tangles() const {
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::set<std::string>> groups;
    int next = 0;
    // low[v] is the smallest index found from v among folders still on the stack. A folder already
    // off it belongs to a finished group and must not count.
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        if (auto it = edges_.find(v); it != edges_.end())
            for (const auto& [w, at] : it->second) {
                if (!index.count(w)) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack.count(w)) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
        if (low[v] != index[v]) return;
        // v is the first folder met of its group, so everything above it on the stack belongs with
        // it.
        std::set<std::string> group;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            group.insert(w);
        } while (w != v);
        // Add drops self edges, so a folder alone in its group is in no loop.
        if (group.size() > 1) groups.push_back(std::move(group));
    };
    for (const auto& [v, out] : edges_)
        if (!index.count(v)) visit(v);
    std::sort(groups.begin(), groups.end());
    return groups;
}

std::vector<std::string> FolderGraph::LoopThrough(const std::string& start, const std::set<std::string>& group) const {
    // Breadth first from start's successors, so that the loop found is a shortest one.
    std::map<std::string, std::string> cameFrom;
    // start is queued but not put in cameFrom, so it can still be reached as a successor, which
    // closes the loop.
    std::deque<std::string> queue{start};
    while (!queue.empty()) {
        std::string v = queue.front();
        queue.pop_front();
        auto it = edges_.find(v);
        if (it == edges_.end()) continue;
        for (const auto& [w, at] : it->second) {
            if (!group.count(w) || cameFrom.count(w)) continue;
            cameFrom[w] = v;
            if (w == start) {
                std::vector<std::string> loop{start};
                // Walks back from v, putting each folder just behind start: for a -> b -> c -> a
                // the list goes from a to a, c and then a, b, c.
                for (std::string u = v; u != start; u = cameFrom[u]) loop.insert(loop.begin() + 1, u);
                return loop;
            }
            queue.push_back(w);
        }
    }
    return {};
}

}  // namespace kv::layers
