/*
 * Holds the source tree's includes against the folder rules and reports what breaks them.
 * CheckRules looks for loops in the rules themselves and needs no source file. CheckFile judges
 * one file's includes and adds the allowed ones to two kinds of graph: layers_ between layers,
 * inner_ between the subfolders of one layer. CheckLoops reads those graphs, so it has to come
 * after the last CheckFile.
 */
#include "app/kestrovan-layers/LayerCheck.h"

#include <algorithm>

namespace kv::layers {

namespace {

std::string Slashed(const std::string& folder) { return folder + "/"; }

// Three parts a, b and c give "a/, b/ and c/".
std::string JoinList(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? (i + 1 == parts.size() ? " and " : ", ") : "") + Slashed(parts[i]);
    return out;
}

// The subfolder of `layer` that holds `path`; `layer` itself for a file directly in it.
std::string SubfolderOf(const std::string& path, const std::string& layer) {
    // The path must lie in the layer, as the search starts past the layer's slash:
    // engine/core/Engine.h in engine gives engine/core.
    std::size_t start = layer.size() + 1, slash = path.find('/', start);
    return slash == std::string::npos ? layer : path.substr(0, slash);
}

}  // namespace

// Without a rule the first segment of the path stands for the layer.
std::string LayerCheck::LayerOf(const std::string& path) const {
    if (const FolderRule* rule = rules_.RuleFor(path)) return rule->folder;
    return path.substr(0, path.find('/'));
}

void LayerCheck::CheckRules() {
    FolderGraph allowed, listed;
    for (const FolderRule& rule : rules_.folders())
        for (const std::string& target : rule.allowed) {
            bool named = false;
            // A target may be wider or narrower than the folders that have rules, so the edge goes
            // to each other ruled folder that holds it or lies in it. Allowing a whole folder thus
            // counts as allowing its ruled subfolders, and a loop through one of them is found.
            for (const FolderRule& other : rules_.folders())
                if (&other != &rule && (IsIn(other.folder, target) || IsIn(target, other.folder))) {
                    allowed.Add(rule.folder, other.folder, {rules_.file(), rule.line});
                    named = true;
                }
            if (!named) allowed.Add(rule.folder, target, {rules_.file(), rule.line});
        }
    for (const auto& [edge, line] : rules_.edges()) listed.Add(edge.first, edge.second, {rules_.file(), line});
    ReportLoops(allowed, "the rules let these folders include each other", "may include");
    ReportLoops(listed, "the listed edges make a loop", "may include");
}

// Goes from the outermost folder inwards and stops at the first with no rule inside it. For
// a/b/c/x.cpp, when the only rule is for a/d, a is passed over and a/b is returned, so one new
// rule can cover all of it.
std::string LayerCheck::UncoveredFolder(const std::string& file) const {
    const std::string dir = file.substr(0, file.rfind('/') == std::string::npos ? 0 : file.rfind('/'));
    for (std::size_t end = dir.find('/');; end = dir.find('/', end + 1)) {
        std::string prefix = dir.substr(0, end);
        if (!rules_.AnyRuleInside(prefix) || end == std::string::npos) return prefix;
    }
}

void LayerCheck::CheckFile(const std::string& file, const std::vector<Include>& includes) {
    const FolderRule* rule = rules_.RuleFor(file);
    if (!rule) {
        std::string folder = UncoveredFolder(file);
        // insert tells whether the folder is new, so its other files add no further errors.
        if (reportedFolders_.insert(folder).second)
            out_.Error({file, 1}, "no layer rule for " + Slashed(folder) + ": say what it may include in " + rules_.file());
        return;
    }
    for (const Include& inc : includes) CheckInclude(*rule, inc);
}

// The order of the tests matters: an include that is refused returns before it reaches the graphs,
// so the loops reported later are made of allowed includes only.
void LayerCheck::CheckInclude(const FolderRule& rule, const Include& inc) {
    if (inc.outside) {
        out_.Error(inc.at, inc.written + " reaches outside the source tree");
        return;
    }
    // An empty path means a header from outside the tree's own files, which is judged only by the
    // backend rule.
    if (inc.path.empty()) {
        if (rule.noBackends && rules_.IsBackend(inc.library))
            out_.Error(inc.at, Slashed(rule.folder) + " includes no backend header (" + inc.written +
                                   "): backends stay behind platform/");
        return;
    }
    if (!rules_.Allows(rule, inc.path)) {
        std::vector<std::string> may{rule.folder};
        may.insert(may.end(), rule.allowed.begin(), rule.allowed.end());
        std::string named = "\"" + inc.path + "\"";
        // The written form is added only when it differs from the quoted path, to help find the
        // line.
        if (inc.written != named) named += ", written " + inc.written;
        out_.Error(inc.at, Slashed(rule.folder) + " may not include " + Slashed(LayerOf(inc.path)) + " (" + named +
                               "): it includes only " + JoinList(may));
        return;
    }
    const std::string from = rule.folder, to = LayerOf(inc.path);
    layers_.Add(from, to, inc.at);
    // Subfolders are compared only within one layer.
    if (from != to) return;
    const std::string fromSub = SubfolderOf(inc.at.file, from), toSub = SubfolderOf(inc.path, from);
    // Added before the edge test, so an edge that is not listed can still show up in a loop.
    inner_[from].Add(fromSub, toSub, inc.at);
    // Only layers that list their edges are held to them; in the others subfolders may include
    // each other freely, short of a loop.
    if (fromSub != toSub && rules_.ListsEdgesOf(from) && !rules_.HasEdge(fromSub, toSub))
        out_.Error(inc.at, Slashed(fromSub) + " may not include " + Slashed(toSub) + " (\"" + inc.path +
                               "\"): no edge " + fromSub + " -> " + toSub + " in " + rules_.file());
}

void LayerCheck::CheckLoops() {
    ReportLoops(layers_, "include loop", "includes");
    for (const auto& [folder, graph] : inner_) ReportLoops(graph, "include loop", "includes");
}

void LayerCheck::ReportLoops(const FolderGraph& graph, const char* what, const char* verb) {
    // Each group gives at most one error, for one loop, however many loops it holds.
    for (const std::set<std::string>& group : graph.Tangles()) {
        const KnownLoop* closest = nullptr;
        std::size_t shared = 0;
        for (const KnownLoop& known : rules_.knownLoops()) {
            std::size_t n = std::count_if(group.begin(), group.end(), [&](const std::string& f) { return known.folders.count(f); });
            // A named loop that holds the whole group settles it; one that holds only part is
            // remembered as closest if it shares more folders than those before.
            if (n == group.size()) {
                closest = nullptr;
                shared = n;
                break;
            }
            if (n > shared) closest = &known, shared = n;
        }
        if (shared == group.size()) continue;  // a loop the rules already name
        // Shown from a folder the named loop does not hold, so the loop shown is a new one.
        auto start = std::find_if(group.begin(), group.end(),
                                  [&](const std::string& f) { return !closest || !closest->folders.count(f); });
        std::vector<std::string> loop = graph.LoopThrough(*start, group);
        if (loop.empty()) continue;
        // Repeating the first folder makes the closing edge a pair like the others: a, b, c
        // becomes a, b, c, a, with the error at a -> b and notes at b -> c and c -> a.
        loop.push_back(loop.front());
        std::string chain;
        for (const std::string& f : loop) chain += (chain.empty() ? "" : " -> ") + Slashed(f);
        out_.Error(graph.At(loop[0], loop[1]), std::string(what) + ": " + chain);
        for (std::size_t i = 1; i + 1 < loop.size(); ++i)
            out_.Note(graph.At(loop[i], loop[i + 1]), Slashed(loop[i]) + " " + verb + " " + Slashed(loop[i + 1]) + " here");
    }
}

}  // namespace kv::layers
