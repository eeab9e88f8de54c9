#pragma once
// Holds the tree to its rules: every include against the allow-list of its file's folder (and
// the subsystem edges), every source folder against having a rule, and no include loop between
// the top-level folders or between the subfolders of one, beyond the loops the rules name.
#include "app/kestrovan-layers/Diagnostics.h"
#include "app/kestrovan-layers/FolderGraph.h"
#include "app/kestrovan-layers/LayerRules.h"
#include "app/kestrovan-layers/SourceTree.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kv::layers {

class LayerCheck {
public:
    LayerCheck(const LayerRules& rules, Diagnostics& out) : rules_(rules), out_(out) {}

    /// The rules themselves: no two folders allowed to include each other, no listed edges in a loop.
    void CheckRules();
    void CheckFile(const std::string& file, const std::vector<Include>& includes);
    /// After every file: the loops their includes make.
    void CheckLoops();

private:
    void CheckInclude(const FolderRule& rule, const Include& inc);
    void ReportLoops(const FolderGraph& graph, const char* what, const char* verb);
    std::string LayerOf(const std::string& path) const;
    std::string UncoveredFolder(const std::string& file) const;

    const LayerRules& rules_;
    Diagnostics& out_;
    FolderGraph layers_;                        ///< between the rules' folders
    std::map<std::string, FolderGraph> inner_;  ///< between the subfolders of each
    std::set<std::string> reportedFolders_;
};

}  // namespace kv::layers
