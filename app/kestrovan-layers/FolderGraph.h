#pragma once
// Which folder includes which, each edge with the first place that makes it, and the loops among
// them: the strongly connected groups (Tarjan) and a shortest loop through a folder to show one.
#include "app/kestrovan-layers/Diagnostics.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kv::layers {

class FolderGraph {
public:
    /// Keeps the first place given for each edge; an edge from a folder to itself is no edge.
    void Add(const std::string& from, const std::string& to, const Where& at);
    const Where& At(const std::string& from, const std::string& to) const { return edges_.at(from).at(to); }

    /// The groups of folders that reach each other, each sorted; folders in no loop are left out.
    std::vector<std::set<std::string>> Tangles() const;
    /// A shortest loop from `start` back to it inside `group`: the folders in order, `start` first.
    std::vector<std::string> LoopThrough(const std::string& start, const std::set<std::string>& group) const;

private:
    std::map<std::string, std::map<std::string, Where>> edges_;
};

}  // namespace kv::layers
