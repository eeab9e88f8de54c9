#include "app/kestrovan-layers/SourceTree.h"

#include <algorithm>
#include <fstream>
#include <regex>

namespace kv::layers {

namespace fs = std::filesystem;

namespace {

bool IsSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".hpp" || ext == ".inl";
}

bool IsHidden(const fs::path& p) { return p.filename().string().starts_with('.'); }

bool IsBuildTree(const fs::path& dir) {
    std::error_code ec;
    return fs::exists(dir / "CMakeCache.txt", ec);
}

std::string FirstPart(const std::string& path) { return path.substr(0, path.find('/')); }

}  // namespace

SourceTree::SourceTree(fs::path root, const LayerRules& rules) : root_(std::move(root)) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root_, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(ec) && !IsHidden(entry.path()) && !rules.Skips(name) && !IsBuildTree(entry.path()))
            tops_.insert(name);
    }
    // A folder the rules name is ours even where this tree lacks it.
    for (const FolderRule& rule : rules.folders()) ours_.insert(FirstPart(rule.folder));
    ours_.insert(tops_.begin(), tops_.end());
}

std::vector<std::string> SourceTree::Sources(std::error_code& ec) const {
    std::vector<std::string> files;
    for (const std::string& top : tops_) {
        fs::recursive_directory_iterator it(root_ / top, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            if (it->is_directory(ec) && (IsHidden(it->path()) || IsBuildTree(it->path()))) {
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file(ec) && IsSource(it->path()))
                files.push_back(it->path().lexically_relative(root_).generic_string());
        }
        if (ec) return {};
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Include> SourceTree::IncludesOf(const std::string& file) const {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> found;
    std::ifstream in(root_ / file);
    std::smatch m;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (std::regex_search(line, m, include)) found.push_back(Resolve(file, number, m[1].str()[0], m[2].str()));
    }
    return found;
}

bool SourceTree::IsOurs(const std::string& path) const {
    std::error_code ec;
    return ours_.count(FirstPart(path)) > 0 || fs::is_regular_file(root_ / path, ec);
}

Include SourceTree::Resolve(const std::string& file, int line, char bracket, const std::string& header) const {
    Include inc;
    inc.at = {file, line};
    inc.written = bracket == '<' ? "<" + header + ">" : "\"" + header + "\"";
    const std::string fromRoot = fs::path(header).lexically_normal().generic_string();
    std::string path = fromRoot;
    if (bracket == '"') {
        // Beside the including file first, as the compiler looks; a name that starts with ./ or
        // ../ is meant from there even when the file is missing.
        const std::string beside = (fs::path(file).parent_path() / header).lexically_normal().generic_string();
        std::error_code ec;
        const bool besideExists = !beside.starts_with("..") && fs::is_regular_file(root_ / beside, ec);
        const bool rootExists = !fromRoot.starts_with("..") && fs::is_regular_file(root_ / fromRoot, ec);
        if (besideExists || (!rootExists && (header.starts_with("./") || header.starts_with("../")) ) ||
            (!rootExists && header.find('/') == std::string::npos))
            path = beside;
    }
    if (path.starts_with("..")) {
        inc.outside = true;
        return inc;
    }
    if (IsOurs(path)) inc.path = path;
    else inc.library = header;
    return inc;
}

}  // namespace kv::layers
