#pragma once
// The layer rules as rules.txt writes them: which folder may include which, the backend headers,
// the subsystem edges and the loops that already exist. Folders are named from the tree's root
// without a trailing slash ("engine", "tools/world", "game/flow").
#include "app/kestrovan-layers/Diagnostics.h"

#include <istream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::layers {

/// True when `path` is `folder` or lies inside it ("game/flow/X.h" is in "game").
bool IsIn(std::string_view path, std::string_view folder);

struct FolderRule {
    std::string folder;
    std::vector<std::string> allowed;  ///< folders its files may include besides their own
    bool noBackends = false;           ///< none of the backend headers
    int line = 0;                      ///< in the rules file
};

struct KnownLoop {
    std::set<std::string> folders;
    int line = 0;
};

class LayerRules {
public:
    /// Reads the rules; what is malformed goes to `problems` (at `file`'s lines) and is left out.
    static LayerRules Parse(std::istream& in, const std::string& file, Diagnostics& problems);

    const std::string& file() const { return file_; }
    /// The rule of the longest folder that holds `path`, or null.
    const FolderRule* RuleFor(std::string_view path) const;
    /// Whether a rule folder lies inside `folder` (so that a file there may still be covered).
    bool AnyRuleInside(std::string_view folder) const;
    const std::vector<FolderRule>& folders() const { return folders_; }
    bool Allows(const FolderRule& rule, std::string_view path) const;
    bool IsBackend(std::string_view header) const;
    bool Skips(std::string_view topFolder) const { return skip_.count(std::string(topFolder)) > 0; }

    /// Whether `folder`'s subfolders include each other only along listed edges.
    bool ListsEdgesOf(std::string_view folder) const { return subsystems_.count(std::string(folder)) > 0; }
    using Edge = std::pair<std::string, std::string>;
    const std::map<Edge, int>& edges() const { return edges_; }
    bool HasEdge(const std::string& from, const std::string& to) const { return edges_.count({from, to}) > 0; }
    const std::vector<KnownLoop>& knownLoops() const { return loops_; }

private:
    void ParseLine(std::string_view text, int line, Diagnostics& problems);
    void CheckEdges(Diagnostics& problems) const;

    std::string file_;
    std::vector<FolderRule> folders_;
    std::vector<std::string> backends_;
    std::set<std::string> skip_;
    std::set<std::string> subsystems_;
    std::map<Edge, int> edges_;
    std::vector<KnownLoop> loops_;
    std::vector<std::pair<std::string, int>> noBackends_;
};

}  // namespace kv::layers
