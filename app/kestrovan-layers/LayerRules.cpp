#include "app/kestrovan-layers/LayerRules.h"

#include <algorithm>
#include <sstream>

namespace kv::layers {

namespace {

// The words of `text`; folder names lose a trailing '/' ("game/" names "game" too).
std::vector<std::string> Words(std::string_view text, bool folders = true) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        while (folders && w.size() > 1 && w.back() == '/') w.pop_back();
        words.push_back(w);
    }
    return words;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The folder that holds `folder`: "game" for "game/flow", empty for a top-level one.
std::string ParentOf(std::string_view folder) {
    std::size_t slash = folder.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(folder.substr(0, slash));
}

}  // namespace

bool IsIn(std::string_view path, std::string_view folder) {
    return path.substr(0, folder.size()) == folder && (path.size() == folder.size() || path[folder.size()] == '/');
}

LayerRules LayerRules::Parse(std::istream& in, const std::string& file, Diagnostics& problems) {
    LayerRules rules;
    rules.file_ = file;
    int number = 0;
    for (std::string text; std::getline(in, text);) {
        ++number;
        std::string_view line = Trim(std::string_view(text).substr(0, text.find('#')));
        if (!line.empty()) rules.ParseLine(line, number, problems);
    }
    for (const auto& [folder, line] : rules.noBackends_) {
        auto it = std::find_if(rules.folders_.begin(), rules.folders_.end(),
                               [&](const FolderRule& r) { return r.folder == folder; });
        if (it == rules.folders_.end()) problems.Error({file, line}, "no-backends names " + folder + "/, which has no rule");
        else it->noBackends = true;
    }
    rules.CheckEdges(problems);
    return rules;
}

void LayerRules::ParseLine(std::string_view text, int line, Diagnostics& problems) {
    if (std::size_t arrow = text.find("->"); arrow != std::string_view::npos) {
        std::vector<std::string> from = Words(text.substr(0, arrow)), to = Words(text.substr(arrow + 2));
        if (from.size() != 1 || to.size() != 1 || from[0] == to[0]) {
            problems.Error({file_, line}, "an edge is FROM -> TO, two different folders");
            return;
        }
        if (!edges_.emplace(Edge{from[0], to[0]}, line).second)
            problems.Error({file_, line}, "the edge " + from[0] + " -> " + to[0] + " is listed twice");
        return;
    }
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        problems.Error({file_, line}, "a rule is FOLDER: OTHER ..., or FROM -> TO");
        return;
    }
    std::vector<std::string> head = Words(text.substr(0, colon));
    std::vector<std::string> rest = Words(text.substr(colon + 1), head.size() != 1 || head[0] != "backends");
    if (head.size() != 1) {
        problems.Error({file_, line}, "one folder or keyword before the ':'");
        return;
    }
    const std::string& key = head[0];
    if (key == "skip") skip_.insert(rest.begin(), rest.end());
    else if (key == "backends") backends_.insert(backends_.end(), rest.begin(), rest.end());
    else if (key == "subsystems") subsystems_.insert(rest.begin(), rest.end());
    else if (key == "no-backends") for (const std::string& f : rest) noBackends_.emplace_back(f, line);
    else if (key == "cycle") {
        if (rest.size() < 2) problems.Error({file_, line}, "a cycle names at least two folders");
        else loops_.push_back({{rest.begin(), rest.end()}, line});
    } else if (RuleFor(key) && RuleFor(key)->folder == key) {
        problems.Error({file_, line}, key + "/ has a rule already (line " + std::to_string(RuleFor(key)->line) + ")");
    } else {
        folders_.push_back({key, rest, false, line});
    }
}

void LayerRules::CheckEdges(Diagnostics& problems) const {
    for (const auto& [edge, line] : edges_) {
        std::string parent = ParentOf(edge.first);
        if (parent.empty() || parent != ParentOf(edge.second) || !ListsEdgesOf(parent))
            problems.Error({file_, line}, "an edge joins two subfolders of one folder named by `subsystems:`");
    }
}

const FolderRule* LayerRules::RuleFor(std::string_view path) const {
    const FolderRule* best = nullptr;
    for (const FolderRule& r : folders_)
        if (IsIn(path, r.folder) && (!best || r.folder.size() > best->folder.size())) best = &r;
    return best;
}

bool LayerRules::AnyRuleInside(std::string_view folder) const {
    return std::any_of(folders_.begin(), folders_.end(), [&](const FolderRule& r) { return IsIn(r.folder, folder); });
}

bool LayerRules::Allows(const FolderRule& rule, std::string_view path) const {
    if (IsIn(path, rule.folder)) return true;
    return std::any_of(rule.allowed.begin(), rule.allowed.end(), [&](const std::string& f) { return IsIn(path, f); });
}

bool LayerRules::IsBackend(std::string_view header) const {
    return std::any_of(backends_.begin(), backends_.end(),
                       [&](const std::string& prefix) { return header.substr(0, prefix.size()) == prefix; });
}

}  // namespace kv::layers
